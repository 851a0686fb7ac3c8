#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelk::test {

using Bytes = std::vector<uint8_t>;

// A WAV file: 16-bit frames given interleaved (or 8-bit ones, stored as given), with
// the format tag, and optionally extra bytes after the payload.
Bytes makeWav(const std::vector<int16_t>& samples, int channels, uint32_t rate, uint16_t tag = 1);
Bytes makeWav8(const std::vector<uint8_t>& samples, int channels, uint32_t rate);

// Ogg Vorbis made with libvorbisenc from per-channel float signals (all of one length).
Bytes encodeOgg(const std::vector<std::vector<float>>& channels, uint32_t rate,
                float quality = 0.4f);

// Every frame of an Ogg Vorbis file as floats per channel (libvorbisfile's decoder).
std::vector<std::vector<float>> decodeOggFloats(const Bytes& ogg);

// A FLAC file (libFLAC's encoder) of 16-bit interleaved frames.
Bytes encodeFlac(const std::vector<int16_t>& samples, int channels, uint32_t rate);

// A Standard MIDI file (format 0, 480 ticks per quarter at 120 beats per minute) that
// plays the notes one after another, each `ticks` long, on a piano.
Bytes makeMidi(const std::vector<int>& notes, int ticks);

// A sine wave, or a tone whose frames are all different (for finding positions).
std::vector<float> sine(size_t frames, double frequency, double amplitude, uint32_t rate = 44100);
// Interleaved stereo frames where frame i holds i in its two halves (low, high 16 bits),
// so that any frame tells where it came from.
std::vector<int16_t> countingFrames(size_t frames);
// The frame number a counting frame holds.
inline uint32_t countOf(int16_t left, int16_t right) {
    return static_cast<uint16_t>(left) | static_cast<uint32_t>(static_cast<uint16_t>(right)) << 16;
}

// The interleaved samples of a 44100 Hz stereo 16-bit WAV file (the capture); fails
// the test when the file is not one.
std::vector<int16_t> readCapture(const std::filesystem::path& path);

// Root mean square of interleaved frames [from, to).
double rms(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame);

} // namespace zelk::test
