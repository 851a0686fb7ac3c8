#include "picture/fe_format.h"
#include "picture/picture_encoder_colours.h"

#include <array>

// FE encoder.  The symbol order adapts exactly as in the decoder, so the cost of a
// symbol is the length of the code of its current place.  At each pixel the encoder
// compares the cheapest single step (a literal or any of the 120 predictions, with the
// current symbol costs) against the copies that reproduce the pixel and those after
// it, valuing the later pixels by an estimate of their own single steps.

namespace zelk::picture {

namespace {

// The symbol order as the decoder will see it, with each symbol's place.
class FeOrderTracker {
  public:
    FeOrderTracker() {
        FeSymbolOrder start;
        for (int k = 0; k < kFeSymbolCount; ++k) {
            symbols_[k] = static_cast<uint8_t>(start.at(static_cast<uint32_t>(k)));
            place_[symbols_[k]] = static_cast<uint8_t>(k);
        }
    }

    int bits(int symbol) const { return PictureBitWriter::codeBits(place_[symbol] + 2u); }

    // Writes the symbol's code and moves it as the decoder will.
    void write(PictureBitWriter& out, int symbol) {
        int k = place_[symbol];
        out.writeCode(static_cast<uint32_t>(k) + 2u);
        if (k == 1) {
            swap(0, 1);
        } else if (k >= 2) {
            swap(k, k - 1);
            swap(k - 1, k - 2);
        }
    }

  private:
    void swap(int a, int b) {
        std::swap(symbols_[a], symbols_[b]);
        place_[symbols_[a]] = static_cast<uint8_t>(a);
        place_[symbols_[b]] = static_cast<uint8_t>(b);
    }

    std::array<uint8_t, kFeSymbolCount> symbols_{};
    std::array<uint8_t, kFeSymbolCount> place_{};
};

// A guess of what a symbol costs once the order has settled, for valuing pixels
// ahead of the current one.
constexpr int kGuessedPredictionSymbolBits = 4;
constexpr int kGuessedLiteralBits = 8 + kLiteralBits;
// Predictions tried for that guess (the nearest neighbours of each kind).
constexpr int kGuessedNeighbours = 8;

struct Step {
    int symbol = kFeLiteral;
    int64_t source = 0; // copies
    int64_t length = 1;
    int64_t bits = 0;
    int64_t value = 0; // bits saved against the cheapest single step and the guesses
};

class FeEncoder {
  public:
    FeEncoder(const EncoderPicture& picture, PictureBitWriter& out)
        : pic_(picture), colour_(picture.colour.data()), out_(out), matches_(picture) {
        for (int n = 0; n < kFeNeighbourCount; ++n)
            offsets_[n] = neighbourOffset(kFeNeighbours[n], picture.width);
        lastOfColour_.fill(-1);
    }

    void encode() {
        guessSingleSteps();
        int64_t i = 0;
        while (i < pic_.total) {
            Step step = bestSingleStep(i);
            considerCopies(i, step);
            write(i, step);
            for (int64_t p = i; p < i + step.length; ++p)
                passed(p);
            i += step.length;
        }
    }

  private:
    // The reference of a prediction symbol at a pixel, or false when the prediction
    // would use a pixel not yet decoded or before the start.
    bool reference(int symbol, int64_t at, uint32_t& value) const {
        if (symbol < kFeFirstLeftGradient) {
            int64_t k = offsets_[symbol - kFeFirstPredicted];
            if (k >= 0 || at + k < 0) return false;
            value = colour_[at + k];
            return true;
        }
        bool left = symbol < kFeFirstUpGradient;
        int64_t k = offsets_[symbol - (left ? kFeFirstLeftGradient : kFeFirstUpGradient)];
        int64_t step = left ? 1 : pic_.width;
        if (k >= 0 || at + k - step < 0) return false;
        value = colour_[at - step] - colour_[at + k - step] + colour_[at + k];
        return true;
    }

    void guessSingleSteps() {
        guessBefore_.assign(static_cast<size_t>(pic_.total) + 1, 0);
        for (int64_t p = 0; p < pic_.total; ++p) {
            int best = kGuessedLiteralBits;
            for (int n = 0; n < kGuessedNeighbours; ++n) {
                for (int first : {kFeFirstPredicted, kFeFirstLeftGradient, kFeFirstUpGradient}) {
                    uint32_t r;
                    if (!reference(first + n, p, r)) continue;
                    int bits = kGuessedPredictionSymbolBits + bestDeltas(r, colour_[p]).bits;
                    if (bits < best) best = bits;
                }
            }
            guessBefore_[p + 1] = guessBefore_[p] + best;
        }
    }

    int64_t guessedBits(int64_t from, int64_t length) const {
        return guessBefore_[from + length] - guessBefore_[from];
    }

    Step bestSingleStep(int64_t at) const {
        Step best;
        best.bits = order_.bits(kFeLiteral) + kLiteralBits;
        for (int s = kFeFirstPredicted; s < kFeSymbolCount; ++s) {
            uint32_t r;
            if (!reference(s, at, r)) continue;
            int64_t bits = order_.bits(s) + bestDeltas(r, colour_[at]).bits;
            if (bits < best.bits) best.symbol = s, best.bits = bits;
        }
        return best;
    }

    // Replaces `step` by a copy whenever one saves bits.
    void considerCopies(int64_t at, Step& step) const {
        const int64_t single = step.bits;
        const int64_t limit = pic_.total - at;
        const int64_t width = pic_.width;
        auto consider = [&](int symbol, int64_t source, int64_t length, int64_t extraBits) {
            int64_t bits =
                order_.bits(symbol) + copyVectorFor(source - at, pic_.width).bits + extraBits;
            int64_t value = single + guessedBits(at + 1, length - 1) - bits;
            if (value > step.value) step = {symbol, source, length, bits, value};
        };

        // Copy runs (at least two pixels) and single copies.
        auto tryCopy = [&](int64_t source) {
            if (source < 0 || source >= at) return;
            int64_t length = copyLength(colour_, at, source, limit);
            if (length >= 2)
                consider(kFeCopyRun, source, length,
                         PictureBitWriter::codeBits(static_cast<uint32_t>(length)));
            if (length >= 1) consider(kFeSingleCopy, source, 1, 0);
        };
        tryCopy(at - 1);
        tryCopy(at - width);
        int64_t sameColour = lastOfColour_[colourSlot(colour_[at])];
        if (sameColour >= 0 && colour_[sameColour] == colour_[at]) tryCopy(sameColour);
        matches_.forEachCandidate(at, tryCopy);

        // Gradient copies of one or two pixels.
        struct GradientCandidate {
            int64_t back;
            int neighbour;
        };
        const GradientCandidate gradients[] = {{width, 0}, {1, 0}, {width, 1}, {1, 1}};
        for (const auto& g : gradients) {
            int64_t source = at - g.back;
            int64_t k = offsets_[g.neighbour];
            if (source + k < 0 || at + k < 0 || k >= 0) continue;
            int64_t length = 0;
            while (length < 2 && length < limit &&
                   feGradientPixel(colour_[at + length + k], colour_[source + length + k],
                                   colour_[source + length]) == colour_[at + length])
                ++length;
            if (length > 0) consider(kFeFirstGradientCopy + g.neighbour, source, length, 1);
        }
    }

    void write(int64_t at, const Step& step) {
        order_.write(out_, step.symbol);
        if (step.symbol == kFeLiteral) {
            out_.writeBits(colour_[at], kLiteralBits);
        } else if (step.symbol >= kFeFirstPredicted) {
            uint32_t r = 0;
            reference(step.symbol, at, r);
            writeDeltas(out_, bestDeltas(r, colour_[at]));
        } else {
            writeCopyVector(out_, copyVectorFor(step.source - at, pic_.width));
            if (step.symbol == kFeCopyRun)
                out_.writeCode(static_cast<uint32_t>(step.length));
            else if (step.symbol >= kFeFirstGradientCopy)
                out_.writeBits(step.length == 2 ? 1 : 0, 1);
        }
    }

    void passed(int64_t p) {
        matches_.add(p);
        lastOfColour_[colourSlot(colour_[p])] = static_cast<int32_t>(p);
    }

    static size_t colourSlot(uint32_t colour) { return (colour * 0x9E3779B1u) >> (32 - 12); }

    const EncoderPicture& pic_;
    const uint32_t* colour_;
    PictureBitWriter& out_;
    PairMatchFinder matches_;
    FeOrderTracker order_;
    std::array<int64_t, kFeNeighbourCount> offsets_{};
    std::array<int32_t, 4096> lastOfColour_{};
    std::vector<int64_t> guessBefore_;
};

} // namespace

void encodeFeColours(const EncoderPicture& picture, PictureBitWriter& out) {
    FeEncoder(picture, out).encode();
}

} // namespace zelk::picture
