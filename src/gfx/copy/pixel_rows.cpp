/*
 * Maps the gfx state's three switches to a RowForm, caps a requested form at what the processor
 * runs, reads a request from the environment, and dispatches each row kernel. A dispatcher starts
 * the scalar form at the count the SIMD form returns. Kernels with no AVX-512 version test form >=
 * Avx2, so under Avx512 they run their AVX2 form.
 */
#include "gfx/copy/pixel_rows.h"

#include "gfx/gfx_state.h"

#include <cstdlib>
#include <cstring>

// Choice and dispatch of the row kernels: the chosen SIMD form does the whole groups it
// can (the AVX-512 forms the whole row, their last group under a mask), the scalar form
// the pixels left over.

namespace zelk::gfx::rows {

RowForm rowForm(const GfxState& g) {
    // Checked in rising order, so avx2PixelOps counts only with fastPixelOps set, and
    // avx512PixelOps only with both.
    if (!g.fastPixelOps) return RowForm::Scalar;
    if (!g.avx2PixelOps) return RowForm::Sse2;
    return g.avx512PixelOps ? RowForm::Avx512 : RowForm::Avx2;
}

RowForm bestRowForm() {
#if defined(__x86_64__) || defined(__i386__)
    // A level is reported only if every lower one is, so the result follows the enum's rising
    // order.
    if (!__builtin_cpu_supports("sse2")) return RowForm::Scalar;
    if (!avx2::available()) return RowForm::Sse2;
    return avx512::available() ? RowForm::Avx512 : RowForm::Avx2;
#else
    return RowForm::Scalar;
#endif
}

void usePixelForms(GfxState& g, RowForm most) {
    // The smaller of most and bestRowForm by the enum order; e.g. most = Avx512 on a processor
    // with AVX2 but no AVX-512 gives Avx2, which sets fastPixelOps and avx2PixelOps and clears
    // avx512PixelOps.
    const RowForm form = most < bestRowForm() ? most : bestRowForm();
    g.fastPixelOps = form >= RowForm::Sse2;
    g.avx2PixelOps = form >= RowForm::Avx2;
    g.avx512PixelOps = form >= RowForm::Avx512;
}

const char* rowFormName(RowForm form) {
    switch (form) {
    case RowForm::Scalar:
        return "scalar";
    case RowForm::Sse2:
        return "sse2";
    case RowForm::Avx2:
        return "avx2";
    case RowForm::Avx512:
        return "avx512";
    }
    // Reached only by a value outside the four enumerators.
    return "scalar";
}

RowForm pixelFormsFromEnvironment() {
    const char* off = std::getenv("ZELK_NO_SIMD");
    // An empty ZELK_NO_SIMD or "0" does not disable; any other value returns Scalar before
    // ZELK_SIMD is read.
    if (off && *off && std::strcmp(off, "0") != 0) return RowForm::Scalar;
    if (const char* name = std::getenv("ZELK_SIMD"))
        for (RowForm f : {RowForm::Scalar, RowForm::Sse2, RowForm::Avx2, RowForm::Avx512})
            if (std::strcmp(name, rowFormName(f)) == 0) return f;
    // A request, not a statement about the processor; usePixelForms lowers it to bestRowForm.
    return RowForm::Avx512;
}

void opaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t done = form >= RowForm::Avx2   ? avx2::opaque(dst, src, n)
                   : form == RowForm::Sse2 ? sse2::opaque(dst, src, n)
                                           : 0;
    scalar::opaque(dst + done, src + done, n - done);
}

void keyGreen(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t done = form >= RowForm::Avx2   ? avx2::keyGreen(dst, src, n)
                   : form == RowForm::Sse2 ? sse2::keyGreen(dst, src, n)
                                           : 0;
    scalar::keyGreen(dst + done, src + done, n - done);
}

void alphaOverOpaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n,
                     const int32_t* table) {
    // Each level is tested by equality because this kernel has an AVX-512 form, which returns n
    // and leaves the scalar call an empty range; only the scalar form takes the table.
    int32_t done = form == RowForm::Avx512 ? avx512::alphaOverOpaque(dst, src, n)
                   : form == RowForm::Avx2 ? avx2::alphaOverOpaque(dst, src, n)
                   : form == RowForm::Sse2 ? sse2::alphaOverOpaque(dst, src, n)
                                           : 0;
    scalar::alphaOverOpaque(dst + done, src + done, n - done, table);
}

void fadeKeyed(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    int32_t done = form >= RowForm::Avx2   ? avx2::fadeKeyed(dst, src, n, weight)
                   : form == RowForm::Sse2 ? sse2::fadeKeyed(dst, src, n, weight)
                                           : 0;
    scalar::fadeKeyed(dst + done, src + done, n - done, weight);
}

void fadeTwo(RowForm form, uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n,
             int32_t weight, bool mixAlpha) {
    int32_t done = form >= RowForm::Avx2   ? avx2::fadeTwo(dst, a, b, n, weight, mixAlpha)
                   : form == RowForm::Sse2 ? sse2::fadeTwo(dst, a, b, n, weight, mixAlpha)
                                           : 0;
    scalar::fadeTwo(dst + done, a + done, b + done, n - done, weight, mixAlpha);
}

void fadeAlpha(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    int32_t done = form == RowForm::Avx512 ? avx512::fadeAlpha(dst, src, n, weight)
                   : form == RowForm::Avx2 ? avx2::fadeAlpha(dst, src, n, weight)
                   : form == RowForm::Sse2 ? sse2::fadeAlpha(dst, src, n, weight)
                                           : 0;
    scalar::fadeAlpha(dst + done, src + done, n - done, weight);
}

void blendKeep(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t done = form == RowForm::Avx512 ? avx512::blendKeep(dst, src, n)
                   : form == RowForm::Avx2 ? avx2::blendKeep(dst, src, n)
                   : form == RowForm::Sse2 ? sse2::blendKeep(dst, src, n)
                                           : 0;
    scalar::blendKeep(dst + done, src + done, n - done);
}

} // namespace zelk::gfx::rows
