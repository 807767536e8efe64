#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace velmo
{

// The header test every WAV file opened for analysis passes first, from disk or from memory: its first
// bytes read "RIFF", any 4-byte size, then "WAVE". What follows is the audio reader's to judge.
inline constexpr std::size_t riffWaveHeaderBytes = 12;

// The header of the PCM files the engine writes: the RIFF/WAVE header, a 16-byte "fmt " chunk and the
// "data" chunk's tag and size.
inline constexpr std::size_t canonicalWAVHeaderBytes = 44;

// True when `bytes` begin with a RIFF/WAVE header; fewer than riffWaveHeaderBytes never do.
inline bool beginsWithRiffWaveHeader(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= riffWaveHeaderBytes && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

} // namespace velmo
