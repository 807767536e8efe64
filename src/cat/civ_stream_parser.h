#pragma once

#include "cat/civ_frame.h"

#include <vector>

namespace velmo
{

// Cuts a stream of received bytes into CI-V frames by preamble and end byte alone.
class CIVStreamParser
{
  public:
    static constexpr std::size_t maximumFrameLength = 128;

    // Frames completed by these bytes, in stream order; an incomplete remainder waits for the next call.
    std::vector<CIVFrame> append(const CIVBytes& bytes);

    const CIVBytes& buffer() const { return buffer_; }

  private:
    CIVBytes buffer_;
};

} // namespace velmo
