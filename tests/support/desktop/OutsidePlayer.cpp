// Finding the ball by its colour against the court's face, working out where it comes
// down and steering the paddle there.
#include "support/desktop/OutsidePlayer.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

constexpr uint32_t kCourtFace = 0xF0F0F0;
// A move of the ball between two looks that goes up by more than this is no flight:
// the ball was missed and starts again from the top of the court, falling.
constexpr double kRestartJump = 200;
// How far from its last place the ball is looked for first, in pixels each way: eight
// ticks of its fastest flight before the prize.
constexpr int kNear = 100;

} // namespace

std::optional<OutsidePlayer::Place> OutsidePlayer::findBall() {
    // The court inside its bevel and above the paddle's row; once the ball is known, the
    // part of it around the ball's last place, where it is now unless the look came very
    // late: reading the whole court on every frame costs a busy machine more time than
    // a frame has.
    const TRect& court = layout_.court;
    const base::Rect open = layout_.openCourt();
    for (const bool near : {last_.has_value(), false}) {
        base::Rect look = open;
        if (near) {
            const int x = court.x + static_cast<int>(last_->x);
            const int y = court.y + static_cast<int>(last_->y);
            look = open.intersected({x - kNear, y - kNear, 2 * kNear, 2 * kNear});
            if (look.empty()) continue;
        }
        const std::vector<uint32_t> pixels = watch_.capture(window_, look);
        if (pixels.empty()) return std::nullopt;
        long sumX = 0, sumY = 0, count = 0;
        int minX = look.w, maxX = -1, minY = look.h, maxY = -1;
        for (int y = 0; y < look.h; ++y)
            for (int x = 0; x < look.w; ++x)
                if (pixels[static_cast<size_t>(y) * look.w + x] != kCourtFace) {
                    sumX += x;
                    sumY += y;
                    ++count;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        // Cut off by the part looked at, where the court goes on beyond it: the whole
        // court then.
        const bool cut =
            (minX == 0 && look.x > open.x) || (maxX == look.w - 1 && look.right() < open.right()) ||
            (minY == 0 && look.y > open.y) || (maxY == look.h - 1 && look.bottom() < open.bottom());
        if (count == 0 || cut) {
            if (near) continue;
            return std::nullopt;
        }
        return Place{look.x - court.x + static_cast<double>(sumX) / count,
                     look.y - court.y + static_cast<double>(sumY) / count};
    }
    return std::nullopt;
}

// The ball's middle turns at these lines: the game turns the ball once its top or a side
// has gone past the court's edge, and decides on it once its bottom reaches the
// paddle's top.
bool OutsidePlayer::learnMove(const Place& from, const Place& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (std::abs(dy) < 1) return false; // the same picture: nothing learnt
    const double halfW = (layout_.ballWidth - 1) / 2.0, halfH = (layout_.ballHeight - 1) / 2.0;
    const double left = 0.5 + halfW, right = layout_.court.w - layout_.ballWidth + 0.5 + halfW;
    const double top = 0.5 + halfH, line = layout_.paddleTop - layout_.ballHeight + halfH;
    // Far enough from every edge, at both looks, that no wall, return or miss can have
    // turned the ball between them: the move is one straight flight.
    const double margin = 1.5 * std::max(std::abs(dx), std::abs(dy)) + 4;
    const auto clear = [&](const Place& p) {
        return p.x - left > margin && right - p.x > margin && p.y - top > margin &&
               line - p.y > margin;
    };
    if (std::abs(dx) >= 0.5) across_ = dx > 0 ? 1 : -1;
    if (clear(from) && clear(to)) {
        down_ = dy > 0 ? 1 : -1;
        acrossPerDown_ = std::abs(dx) / std::abs(dy);
        return true;
    }
    // Near an edge the ball may have turned between the looks; the direction it went is
    // still the one it goes now, or it has just turned at the edge it is at, where a
    // reflection from its place now comes out nearly the same.
    down_ = dy < -kRestartJump || dy > 0 ? 1 : -1;
    return false;
}

double OutsidePlayer::comingDownAt(const Place& ball) const {
    const double halfW = (layout_.ballWidth - 1) / 2.0, halfH = (layout_.ballHeight - 1) / 2.0;
    const double left = 0.5 + halfW, right = layout_.court.w - layout_.ballWidth + 0.5 + halfW;
    const double top = 0.5 + halfH, line = layout_.paddleTop - layout_.ballHeight + halfH;
    // How far the ball still falls: to the paddle's row, or up to the top and all the
    // way down from there.
    const double fall = down_ > 0 ? std::max(0.0, line - ball.y) : (ball.y - top) + (line - top);
    // Its way across unfolded, then folded back between the side walls.
    const double width = right - left;
    double along = std::fmod(ball.x - left + across_ * acrossPerDown_ * fall, 2 * width);
    if (along < 0) along += 2 * width;
    if (along > width) along = 2 * width - along;
    return left + along;
}

bool OutsidePlayer::follow() {
    const std::optional<Place> ball = findBall();
    if (!ball) return false;
    const bool straight = last_ && learnMove(*last_, *ball);
    last_ = ball;
    const TRect& court = layout_.court;
    // The paddle is aimed at where the ball comes down when its flight there is known: a
    // straight move seen, or the ball still on its way up, with time for a better look
    // before it falls. Near the paddle's row the aim stays: the last looks there come
    // too late to mend anything.
    if (straight || down_ < 0 || aimX_ < 0) {
        const double ballLeft = comingDownAt(*ball) - (layout_.ballWidth - 1) / 2.0;
        // The court takes the move in its own coordinates: the paddle's left goes there,
        // its middle under the ball's.
        const double paddleLeft = ballLeft - (layout_.paddleWidth - layout_.ballWidth) / 2.0;
        aimX_ = std::clamp(court.x + static_cast<int>(std::lround(paddleLeft)), court.x + 1,
                           court.x + court.w - 2);
    }
    // Away from the ball: a picture under the pointer would take the move itself.
    const int pointerY =
        court.y + (ball->y < layout_.paddleTop / 2.0 ? layout_.paddleTop - 20 : 20);
    if (aimX_ != sentX_ || pointerY != sentY_) {
        watch_.movePointer(aimX_, pointerY);
        sentX_ = aimX_;
        sentY_ = pointerY;
    }
    return true;
}

} // namespace harness
