// The headless backend for a long run: effects are counted instead of recorded, so
// that the backend's own logs do not grow with the hours of play.
#pragma once

#include "backend/headless/HeadlessBackend.h"

#include <cstdint>

class SoakBackend : public backend::HeadlessBackend {
  public:
    SoakBackend(int width, int height) : HeadlessBackend(width, height) {}

    void playEffect(const backend::Pcm& pcm) override;
    int64_t effectsPlayed() const { return effects_; }

  private:
    int64_t effects_ = 0;
};
