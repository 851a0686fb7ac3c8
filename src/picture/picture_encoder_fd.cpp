#include "picture/picture_encoder_colours.h"

#include "picture/picture_encoder_common.h"

#include <array>

// FD encoder.  Every pixel first gets its cheapest single step (a literal or a
// prediction from one of the 18 neighbours with the cheapest deltas); a run is then
// taken wherever it costs fewer bits than the single steps it replaces, looking one
// pixel ahead in case a run starting there saves more.

namespace zelk::picture {

namespace {

constexpr std::array<uint8_t, kFdCopyRun + 1> kFdCodeOfSymbol = [] {
    std::array<uint8_t, kFdCopyRun + 1> t{};
    for (int v = 0; v < kFdCodeCount; ++v)
        t[kFdSymbolOfCode[v]] = static_cast<uint8_t>(v);
    return t;
}();

int symbolBits(int symbol) {
    return PictureBitWriter::codeBits(kFdCodeOfSymbol[symbol] + 2u);
}

void writeSymbol(PictureBitWriter& out, int symbol) {
    out.writeCode(kFdCodeOfSymbol[symbol] + 2u);
}

// A run of copied or gradient pixels; symbol < 0 means none worth taking.
struct Run {
    int symbol = -1;
    int64_t source = 0;
    int64_t length = 0;
    int64_t savings = 0; // bits saved against the pixels' single steps
};

class FdEncoder {
  public:
    FdEncoder(const EncoderPicture& picture, PictureBitWriter& out)
        : pic_(picture), colour_(picture.colour.data()), out_(out), matches_(picture) {
        for (size_t n = 0; n < kFdNeighbours.size(); ++n)
            offsets_[n] = neighbourOffset(kFdNeighbours[n], picture.width);
    }

    void encode() {
        planSingleSteps();
        Run ahead = bestRunAt(0);
        int64_t i = 0;
        while (i < pic_.total) {
            Run here = ahead;
            ahead = i + 1 < pic_.total ? bestRunAt(i + 1) : Run{};
            if (here.symbol >= 0 && here.savings >= ahead.savings) {
                writeRun(i, here);
                for (int64_t p = i; p < i + here.length; ++p)
                    matches_.add(p);
                i += here.length;
                if (i < pic_.total) ahead = bestRunAt(i);
            } else {
                writeSingle(i);
                matches_.add(i);
                ++i;
            }
        }
    }

  private:
    // The cheapest single step of every pixel and the running sum of their bits.
    void planSingleSteps() {
        singleSymbol_.resize(static_cast<size_t>(pic_.total));
        singleBitsBefore_.assign(static_cast<size_t>(pic_.total) + 1, 0);
        for (int64_t p = 0; p < pic_.total; ++p) {
            int bestSymbol = kFdLiteral;
            int bestBits = symbolBits(kFdLiteral) + kLiteralBits;
            for (size_t n = 0; n < offsets_.size(); ++n) {
                int64_t from = p + offsets_[n];
                if (offsets_[n] >= 0 || from < 0) continue;
                int symbol = kFdFirstPredicted + static_cast<int>(n);
                int bits = symbolBits(symbol) + bestDeltas(colour_[from], colour_[p]).bits;
                if (bits < bestBits) bestBits = bits, bestSymbol = symbol;
            }
            singleSymbol_[p] = static_cast<uint8_t>(bestSymbol);
            singleBitsBefore_[p + 1] = singleBitsBefore_[p] + bestBits;
        }
    }

    int64_t singleBits(int64_t from, int64_t length) const {
        return singleBitsBefore_[from + length] - singleBitsBefore_[from];
    }

    void consider(Run& best, int64_t at, int symbol, int64_t source, int64_t length) const {
        if (length <= 0) return;
        int64_t bits = symbolBits(symbol) + copyVectorFor(source - at, pic_.width).bits +
                       PictureBitWriter::codeBits(static_cast<uint32_t>(length + 1));
        int64_t savings = singleBits(at, length) - bits;
        if (savings > best.savings) best = {symbol, source, length, savings};
    }

    Run bestRunAt(int64_t at) const {
        Run best;
        const int64_t limit = pic_.total - at;
        const int64_t width = pic_.width;
        auto tryCopy = [&](int64_t source) {
            if (source >= 0 && source < at)
                consider(best, at, kFdCopyRun, source, copyLength(colour_, at, source, limit));
        };
        tryCopy(at - 1);
        tryCopy(at - width);
        matches_.forEachCandidate(at, tryCopy);

        // Gradient runs: rows that differ from the row above by a constant step, and
        // rows or columns that keep changing by a constant step.
        struct GradientCandidate {
            int64_t back;
            int neighbour; // index into kFdNeighbours
        };
        const GradientCandidate gradients[] = {{width, 0}, {1, 0}, {width, 1}};
        for (const auto& g : gradients) {
            int64_t source = at - g.back;
            int64_t k = offsets_[g.neighbour];
            if (source < 0 || k >= 0) continue;
            consider(best, at, kFdFirstGradientRun + g.neighbour, source,
                     gradientRunLength(colour_, at, source, k, limit));
        }
        return best;
    }

    void writeSingle(int64_t at) {
        int symbol = singleSymbol_[at];
        writeSymbol(out_, symbol);
        if (symbol == kFdLiteral) {
            out_.writeBits(colour_[at], kLiteralBits);
        } else {
            int64_t from = at + offsets_[symbol - kFdFirstPredicted];
            writeDeltas(out_, bestDeltas(colour_[from], colour_[at]));
        }
    }

    void writeRun(int64_t at, const Run& run) {
        writeSymbol(out_, run.symbol);
        writeCopyVector(out_, copyVectorFor(run.source - at, pic_.width));
        out_.writeCode(static_cast<uint32_t>(run.length + 1));
    }

    const EncoderPicture& pic_;
    const uint32_t* colour_;
    PictureBitWriter& out_;
    PairMatchFinder matches_;
    std::array<int64_t, kFdNeighbours.size()> offsets_{};
    std::vector<uint8_t> singleSymbol_;
    std::vector<int64_t> singleBitsBefore_;
};

} // namespace

void encodeFdColours(const EncoderPicture& picture, PictureBitWriter& out) {
    FdEncoder(picture, out).encode();
}

} // namespace zelk::picture
