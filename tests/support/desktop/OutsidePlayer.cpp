// Finding the ball by its colour against the court's face and steering the paddle.
#include "support/desktop/OutsidePlayer.h"

#include <algorithm>

namespace harness {

namespace {

constexpr uint32_t kCourtFace = 0xF0F0F0;

} // namespace

bool OutsidePlayer::follow() {
    // The court inside its bevel and above the paddle's row.
    const TRect& court = layout_.court;
    const base::Rect play = layout_.openCourt();
    const std::vector<uint32_t> pixels = watch_.capture(window_, play);
    if (pixels.empty()) return false;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < play.h; ++y)
        for (int x = 0; x < play.w; ++x)
            if (pixels[static_cast<size_t>(y) * play.w + x] != kCourtFace) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count == 0) return false;
    // The court takes the move in its own coordinates: the paddle's left goes there.
    const int ballX = play.x - court.x + static_cast<int>(sumX / count);
    const int ballY = static_cast<int>(sumY / count);
    const int pointerX =
        std::clamp(court.x + ballX - layout_.paddleWidth / 2, court.x + 1, court.x + court.w - 2);
    // Away from the ball: a picture under the pointer would take the move itself.
    const int pointerY = court.y + (ballY < layout_.paddleTop / 2 ? layout_.paddleTop - 20 : 20);
    watch_.movePointer(pointerX, pointerY);
    return true;
}

} // namespace harness
