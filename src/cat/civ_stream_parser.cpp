#include "cat/civ_stream_parser.h"

#include <optional>

namespace velmo
{

namespace
{

std::optional<std::size_t> findPreamble(const CIVBytes& buffer, std::size_t from)
{
    for (std::size_t i = from; i + 1 < buffer.size(); ++i)
        if (buffer[i] == 0xFE && buffer[i + 1] == 0xFE)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> findEnd(const CIVBytes& buffer, std::size_t from)
{
    for (std::size_t i = from; i < buffer.size(); ++i)
        if (buffer[i] == 0xFD)
            return i;
    return std::nullopt;
}

void dropFront(CIVBytes& buffer, std::size_t count)
{
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace

std::vector<CIVFrame> CIVStreamParser::append(const CIVBytes& bytes)
{
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<CIVFrame> frames;
    for (;;) {
        const auto start = findPreamble(buffer_, 0);
        if (!start) {
            // A trailing FE may be the first half of the next preamble.
            const bool keepLast = !buffer_.empty() && buffer_.back() == 0xFE;
            buffer_.assign(keepLast ? 1 : 0, 0xFE);
            return frames;
        }
        dropFront(buffer_, *start);
        if (buffer_.size() < 6)
            return frames;

        const auto nextPreamble = findPreamble(buffer_, 2);
        // Index 5 at the earliest, so an address or command byte FD does not end the frame.
        const auto end = findEnd(buffer_, 5);
        if (end && (!nextPreamble || *nextPreamble > *end)) {
            const std::size_t p = *end;
            if (p < maximumFrameLength)
                frames.push_back(CIVFrame{
                    buffer_[2], buffer_[3], buffer_[4],
                    CIVBytes(buffer_.begin() + 5, buffer_.begin() + static_cast<std::ptrdiff_t>(p))});
            dropFront(buffer_, p + 1);
            continue;
        }
        if (nextPreamble) {
            // A frame was cut off and a new one began.
            dropFront(buffer_, *nextPreamble);
            continue;
        }
        if (buffer_.size() > maximumFrameLength) {
            dropFront(buffer_, 2);
            continue;
        }
        return frames;
    }
}

} // namespace velmo
