#pragma once

// The list of best coarse grid hits kept by the FT8 and FT4 searches.

#include <cstdlib>
#include <vector>

namespace velmo
{

struct CoarseCandidate {
    long long startFrame = 0; // first symbol, in frames of the searched signal
    double baseHz = 0;
    double score = 0;
};

// Holds at most `capacity` candidates, highest score first. insert gives exactly the list that "replace the
// first neighbour or append, then sort stably by score and cut" gives, in O(capacity) per call: the list
// is always sorted, so only the changed entry moves, past the entries of lower score.
class CoarseCandidateList
{
  public:
    CoarseCandidateList(long long frameWindow, double hzWindow, std::size_t capacity)
        : frameWindow_(frameWindow), hzWindow_(hzWindow), capacity_(capacity)
    {
        entries_.reserve(capacity + 1);
    }

    void insert(const CoarseCandidate& candidate)
    {
        const std::size_t count = entries_.size();
        // A full list keeps such a candidate neither as a new entry nor in place of a neighbour, whose
        // score is at least the last one's.
        if (count == capacity_ && count > 0 && !(candidate.score > entries_.back().score))
            return;
        for (std::size_t i = 0; i < count; ++i) {
            const CoarseCandidate& e = entries_[i];
            if (std::llabs(e.startFrame - candidate.startFrame) <= frameWindow_ &&
                std::abs(e.baseHz - candidate.baseHz) <= hzWindow_) {
                if (candidate.score > e.score)
                    moveUp(i, candidate);
                return;
            }
        }
        if (count < capacity_) {
            entries_.push_back(candidate);
            moveUp(count, candidate);
        } else if (count > 0 && candidate.score > entries_.back().score) {
            moveUp(count - 1, candidate); // the last entry falls off the end
        }
    }

    const std::vector<CoarseCandidate>& entries() const { return entries_; }

  private:
    // Places the candidate at slot i or above it, after every entry whose score is at least its own.
    void moveUp(std::size_t i, const CoarseCandidate& candidate)
    {
        while (i > 0 && entries_[i - 1].score < candidate.score) {
            entries_[i] = entries_[i - 1];
            --i;
        }
        entries_[i] = candidate;
    }

    long long frameWindow_;
    double hzWindow_;
    std::size_t capacity_;
    std::vector<CoarseCandidate> entries_;
};

} // namespace velmo
