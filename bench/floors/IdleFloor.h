// `floor idle`: a program that only waits for events. After each batch of them it
// paints its window once, whole, as a toolkit that redraws on input would.
#pragma once

namespace floors {

int runIdle();

} // namespace floors
