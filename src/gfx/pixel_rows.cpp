/*
 * Turns the GfxState flags into a RowForm and routes each row kernel to the form that suits it.
 * Every dispatcher follows the same pattern. The chosen SIMD form returns how many leading pixels
 * it handled. The scalar form then finishes the remaining n - done pixels, starting at offset done
 * on every row pointer. opaque and keyGreen have no AVX2 form, so Avx2 uses their SSE2 forms.
 */
#include "gfx/pixel_rows.h"

#include "gfx/gfx_state.h"

// Dispatch of the row kernels: the chosen SIMD form does the whole groups it can, the
// scalar form the pixels left over.

namespace zelk::gfx::rows {

RowForm rowForm(const GfxState& g) {
    if (!g.fastPixelOps) return RowForm::Scalar;
    return g.avx2PixelOps ? RowForm::Avx2 : RowForm::Sse2;
}

void opaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n) {
    // With Scalar, done is 0 and the scalar form does the whole row. When SIMD covers every pixel,
    // the scalar call gets a count of 0.
    int32_t done = form == RowForm::Scalar ? 0 : sse2::opaque(dst, src, n);
    scalar::opaque(dst + done, src + done, n - done);
}

void keyGreen(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t done = form == RowForm::Scalar ? 0 : sse2::keyGreen(dst, src, n);
    scalar::keyGreen(dst + done, src + done, n - done);
}

void alphaOverOpaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n,
                     const int32_t* table) {
    int32_t done = form == RowForm::Avx2   ? avx2::alphaOverOpaque(dst, src, n)
                   : form == RowForm::Sse2 ? sse2::alphaOverOpaque(dst, src, n)
                                           : 0;
    // The blend table is passed only to the scalar remainder; the SIMD forms take no table.
    scalar::alphaOverOpaque(dst + done, src + done, n - done, table);
}

void fadeKeyed(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    int32_t done = form == RowForm::Avx2   ? avx2::fadeKeyed(dst, src, n, weight)
                   : form == RowForm::Sse2 ? sse2::fadeKeyed(dst, src, n, weight)
                                           : 0;
    scalar::fadeKeyed(dst + done, src + done, n - done, weight);
}

void fadeTwo(RowForm form, uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n,
             int32_t weight, bool mixAlpha) {
    int32_t done = form == RowForm::Avx2   ? avx2::fadeTwo(dst, a, b, n, weight, mixAlpha)
                   : form == RowForm::Sse2 ? sse2::fadeTwo(dst, a, b, n, weight, mixAlpha)
                                           : 0;
    // Both sources advance by the same done, so pixel k of a mixes with pixel k of b.
    scalar::fadeTwo(dst + done, a + done, b + done, n - done, weight, mixAlpha);
}

void fadeAlpha(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    int32_t done = form == RowForm::Avx2   ? avx2::fadeAlpha(dst, src, n, weight)
                   : form == RowForm::Sse2 ? sse2::fadeAlpha(dst, src, n, weight)
                                           : 0;
    scalar::fadeAlpha(dst + done, src + done, n - done, weight);
}

} // namespace zelk::gfx::rows
