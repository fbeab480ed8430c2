#pragma once

#include "engine/FilterChain.h"

#include <cstdint>

namespace brantix::quiet_run
{
// Runs of frames through a chain whose designs stand still: no control update
// falls inside the run and no crossfade is running. Each frame goes through
// the same steps as a frame of the full schedule, but the Butterworth
// sections' states stay in registers for the whole run instead of going to
// memory and back at every frame, which is what an idle frame waited on.

// The frame loop's input clamp on a whole run: a sample that is not a number
// is silence, the others are held within [lo, hi].
void clampInputs (float* samples, int numFrames, float lo, float hi) noexcept;

#if BZF_TWO_LANES
// One frame through a filter of `Sections` second-order sections and the
// first-order section where asked, its states held by the caller.
template <bool Highpass, std::uint32_t Sections, bool FirstOrder>
inline __m128d filterStep (const ButterworthFilter& filter, __m128d x, __m128d* s1, __m128d* s2, __m128d& in,
                           __m128d& out) noexcept
{
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC unroll 8
#endif
    for (std::uint32_t i = 0; i < Sections; ++i)
        x = filter.template sectionStep<Highpass> (i, x, s1[i], s2[i]);
    if constexpr (FirstOrder)
        x = filter.template firstOrderStep<Highpass> (x, in, out);
    return x;
}

// The Butterworth type with `HpSections` and `LpSections` second-order
// sections and the first-order sections where asked, in place; `right` may
// be null (the left channel is then run in both lanes).
template <std::uint32_t HpSections, bool HpFirst, std::uint32_t LpSections, bool LpFirst>
void runButterworth (FilterChain& chain, float* left, float* right, int numFrames) noexcept
{
    auto& hp = chain.hpFilter;
    auto& lp = chain.lpFilter;
    __m128d hs1[HpSections > 0 ? HpSections : 1], hs2[HpSections > 0 ? HpSections : 1];
    __m128d ls1[LpSections > 0 ? LpSections : 1], ls2[LpSections > 0 ? LpSections : 1];
    for (std::uint32_t i = 0; i < HpSections; ++i)
    {
        hs1[i] = _mm_load_pd (&hp.s1[i].left);
        hs2[i] = _mm_load_pd (&hp.s2[i].left);
    }
    for (std::uint32_t i = 0; i < LpSections; ++i)
    {
        ls1[i] = _mm_load_pd (&lp.s1[i].left);
        ls2[i] = _mm_load_pd (&lp.s2[i].left);
    }
    __m128d hpIn = _mm_load_pd (&hp.firstIn.left), hpOut = _mm_load_pd (&hp.firstOut.left);
    __m128d lpIn = _mm_load_pd (&lp.firstIn.left), lpOut = _mm_load_pd (&lp.firstOut.left);

    // Nothing between the filters once both bands are quiet and their
    // blockers rest: a band that stops resonating inside the run rings out,
    // so the test is made again at every frame until then.
    const bool resonance = (chain.hpPeakAmount > FilterChain::noAmount && chain.hpOrder > 0)
                        || (chain.lpPeakAmount > FilterChain::noAmount && chain.lpOrder > 0)
                        || ! chain.hpBandBlocker.isAtRest() || ! chain.lpBandBlocker.isAtRest();

    for (int j = 0; j < numFrames; ++j)
    {
        const float l = left[j];
        const float r = right != nullptr ? right[j] : l;
        __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (l), _mm_set_ss (r)));

        x = filterStep<true, HpSections, HpFirst> (hp, x, hs1, hs2, hpIn, hpOut);
        if (resonance)
            x = chain.resonateLanes (x);
        x = filterStep<false, LpSections, LpFirst> (lp, x, ls1, ls2, lpIn, lpOut);

        const __m128 y = _mm_cvtpd_ps (x);
        _mm_store_ss (left + j, y);
        if (right != nullptr)
            _mm_store_ss (right + j, _mm_shuffle_ps (y, y, 1));
    }

    for (std::uint32_t i = 0; i < HpSections; ++i)
    {
        _mm_store_pd (&hp.s1[i].left, hs1[i]);
        _mm_store_pd (&hp.s2[i].left, hs2[i]);
    }
    for (std::uint32_t i = 0; i < LpSections; ++i)
    {
        _mm_store_pd (&lp.s1[i].left, ls1[i]);
        _mm_store_pd (&lp.s2[i].left, ls2[i]);
    }
    _mm_store_pd (&hp.firstIn.left, hpIn);
    _mm_store_pd (&hp.firstOut.left, hpOut);
    _mm_store_pd (&lp.firstIn.left, lpIn);
    _mm_store_pd (&lp.firstOut.left, lpOut);
}
#endif
} // namespace brantix::quiet_run
