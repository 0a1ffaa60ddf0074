// Finding the ball by its colour against the court's face and steering the paddle.
#include "support/OutsidePlayer.h"

#include <algorithm>

namespace harness {

namespace {

// The court on an 800 x 600 screen, inside its bevel and above the paddle's row.
constexpr int kCourtLeft = 2; // the court's left edge on screen
constexpr int kCourtTop = 91; // and its top
constexpr int kCourtWidth = 591;
constexpr int kPaddleTop = 418; // in the court's coordinates
constexpr int kPaddleWidth = 131;
constexpr Area kPlayArea{kCourtLeft + 2, kCourtTop + 2, kCourtWidth - 4, kPaddleTop - 2};
constexpr uint32_t kCourtFace = 0xF0F0F0;

} // namespace

bool OutsidePlayer::follow() {
    const std::vector<uint32_t> pixels = watch_.capture(window_, kPlayArea);
    if (pixels.empty()) return false;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < kPlayArea.height; ++y)
        for (int x = 0; x < kPlayArea.width; ++x)
            if (pixels[static_cast<size_t>(y) * kPlayArea.width + x] != kCourtFace) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count == 0) return false;
    // The court takes the move in its own coordinates: the paddle's left goes there.
    const int ballX = kPlayArea.x - kCourtLeft + static_cast<int>(sumX / count);
    const int ballY = static_cast<int>(sumY / count);
    const int pointerX = std::clamp(kCourtLeft + ballX - kPaddleWidth / 2, kCourtLeft + 1,
                                    kCourtLeft + kCourtWidth - 2);
    // Away from the ball: a picture under the pointer would take the move itself.
    const int pointerY = kCourtTop + (ballY < kPaddleTop / 2 ? kPaddleTop - 20 : 20);
    watch_.movePointer(pointerX, pointerY);
    return true;
}

} // namespace harness
