#pragma once
#include "picture/fd_format.h"
#include "picture/picture_bits_writer.h"

#include <cstdint>
#include <vector>

// Pieces that the FD and FE encoders share.
//
// Both encoders only ever choose steps whose result is exactly the wanted colour with
// alpha byte 0, so the pixels the decoder will have decoded before any position are
// exactly the picture's colours there.  That lets every choice be judged on the
// picture itself, without running a decoder alongside.

namespace zelk::picture {

// The picture's colours in storage order (bottom row first), alpha byte cleared, with
// the decoder's spare pixels after them.
struct EncoderPicture {
    int32_t width = 0;
    int32_t height = 0;
    int64_t total = 0;
    std::vector<uint32_t> colour;
};
EncoderPicture makeEncoderPicture(const uint32_t* pixels, int32_t width, int32_t height);

// Deltas that turn a reference into the wanted colour exactly (top byte included),
// chosen for the fewest bits: each of blue and green may be taken as d or d - 256 with
// the difference carried into the next channel.
struct PixelDeltas {
    int32_t r = 0, g = 0, b = 0;
    int bits = 0;
};
PixelDeltas bestDeltas(uint32_t reference, uint32_t target);

// The cheapest copy vector for a linear offset (< 0) in rows of `width` pixels.
struct CopyVector {
    uint32_t g1 = 0, g2 = 0;
    int bits = 0;
};
CopyVector copyVectorFor(int64_t offset, int32_t width);

// Writes a copy vector; the decoder turns it back into the same offset.
inline void writeCopyVector(PictureBitWriter& out, const CopyVector& v) {
    out.writeCode(v.g1);
    out.writeCode(v.g2);
}

inline void writeDeltas(PictureBitWriter& out, const PixelDeltas& d) {
    out.writeDelta(d.r);
    out.writeDelta(d.g);
    out.writeDelta(d.b);
}

// Length of the copy from `source` (< at) that reproduces the pixels from `at` on,
// up to `limit` pixels.  The source may overlap the copied pixels, as in the decoder.
int64_t copyLength(const uint32_t* colour, int64_t at, int64_t source, int64_t limit);

// Length of FD's gradient run from `source` with neighbour offset k (< 0), up to
// `limit` pixels; 0 when the run would read before the start of the picture.
int64_t gradientRunLength(const uint32_t* colour, int64_t at, int64_t source, int64_t k,
                          int64_t limit);

// Earlier positions whose next two pixels equal those at a position: hash chains over
// pixel pairs, newest first, a bounded number per search.
class PairMatchFinder {
  public:
    explicit PairMatchFinder(const EncoderPicture& picture);

    // Records position p (all positions must be added in increasing order).
    void add(int64_t p);

    // Calls visit(source) for up to kMaxCandidates earlier positions that may start a
    // copy to `at` (their pair hashes alike; the caller checks the pixels).
    template <class Visit> void forEachCandidate(int64_t at, Visit visit) const {
        if (at + 1 >= total_) return;
        int32_t p = head_[hashAt(at)];
        for (int n = 0; n < kMaxCandidates && p >= 0; ++n, p = previous_[p])
            visit(int64_t{p});
    }

  private:
    static constexpr int kHashBits = 16;
    static constexpr int kMaxCandidates = 32;
    uint32_t hashAt(int64_t p) const;

    const uint32_t* colour_;
    int64_t total_;
    std::vector<int32_t> head_;
    std::vector<int32_t> previous_;
};

// Appends the 16-byte header; bytes 3 and 8 to 15 are written as zero.
void appendPictureHeader(std::vector<uint8_t>& out, char letter, int32_t depth, int32_t width,
                         int32_t height);

} // namespace zelk::picture
