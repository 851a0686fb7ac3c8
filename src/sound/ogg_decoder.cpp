/*
 * Decodes an in-memory Ogg Vorbis file into 16-bit stereo frames by driving libogg and libvorbis
 * directly. feed copies input into the sync layer one block at a time and advances the read
 * position shared through OggInput. readHeaders pulls the three Vorbis headers, then startDecoder
 * sets up synthesis and submits the first audio packet. fill then cycles through pcmout,
 * packetout, pageout and feed until the output is full or the data runs out. The Ready_ flags
 * record what has been initialised so clear releases only that; readHeaders must run before
 * startDecoder, and both before fill.
 */
#include "sound/ogg_decoder.h"

#include "sound/sample_convert.h"

#include <algorithm>
#include <cstring>

namespace zelk::sound {

bool OggDecoder::feed(const OggInput& in) {
    // At most one block is copied; n drops to 0 once readPosition reaches size, which is how every
    // loop here learns the data has ended.
    const int32_t n = std::min<int32_t>(kInputBlock, in.size - *in.readPosition);
    if (n <= 0) return false;
    char* buffer = ogg_sync_buffer(&sync_, kInputBlock);
    if (!buffer) return false;
    std::memcpy(buffer, in.data + *in.readPosition, static_cast<size_t>(n));
    *in.readPosition += n;
    ogg_sync_wrote(&sync_, n);
    return true;
}

void OggDecoder::readHeaders(const OggInput& in, const SoundLog& log) {
    ogg_sync_init(&sync_);
    syncReady_ = true;
    // One block goes in up front so the first pageout has bytes to look at.
    feed(in);

    int result = ogg_sync_pageout(&sync_, &page_);
    if (result != 1) {
        log("Sndskip", "error1");
        // Look on for the first page; without one there is nothing to decode.
        while (result != 1) {
            if (result == 0 && !feed(in)) return;
            result = ogg_sync_pageout(&sync_, &page_);
        }
    }
    ogg_stream_init(&stream_, ogg_page_serialno(&page_));
    streamReady_ = true;
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
    infoReady_ = true;

    bool accepted = true;
    if (ogg_stream_pagein(&stream_, &page_) < 0) log("Sndskip", "error2");
    // Only one packet is taken from the first page, where the identification header is looked for.
    if (ogg_stream_packetout(&stream_, &packet_) != 1) {
        log("Sndskip", "error3");
        accepted = false; // no packet to submit
    } else if (vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) {
        log("Sndskip", "error4");
        accepted = false;
    }

    // The first packet counts as a header even when rejected; accepted records the rejection.
    int headers = 1;
    while (headers < 3) {
        result = ogg_sync_pageout(&sync_, &page_);
        if (result == 0) {
            if (!feed(in)) {
                log("Sndskip", "error6");
                break;
            }
            continue;
        }
        if (result < 0) continue; // bytes skipped; the next call looks on
        ogg_stream_pagein(&stream_, &page_);
        while (headers < 3) {
            const int got = ogg_stream_packetout(&stream_, &packet_);
            // 0 means this page has no more packets, so the outer loop fetches the next page.
            if (got == 0) break;
            if (got < 0) {
                log("Sndskip", "error5");
                continue;
            }
            if (vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) accepted = false;
            ++headers;
        }
    }
    if (headers == 3) feed(in);
    headersOk_ = accepted && headers == 3;
}

void OggDecoder::startDecoder(const OggInput& in, const SoundLog& log) {
    // Without the three headers the decoder cannot be set up: the stream stays silent.
    if (!headersOk_) return;
    if (vorbis_synthesis_init(&dsp_, &info_) != 0) {
        // Cleared here because dspReady_ stays false, and clear() would then skip the DSP state.
        vorbis_dsp_clear(&dsp_);
        return;
    }
    vorbis_block_init(&dsp_, &block_);
    dspReady_ = true;

    bool submitPages = true;
    for (;;) {
        const int got = ogg_stream_packetout(&stream_, &packet_);
        if (got == 1) {
            // Only one packet is submitted here and fill decodes the rest on demand; a packet that
            // vorbis_synthesis refuses is dropped and the call still returns.
            if (vorbis_synthesis(&block_, &packet_) == 0) vorbis_synthesis_blockin(&dsp_, &block_);
            return;
        }
        if (got < 0) continue;
        const int result = ogg_sync_pageout(&sync_, &page_);
        if (result > 0) {
            // After a bad page, later pages are taken from the sync layer but not submitted, so
            // the loop ends when feed runs dry.
            if (submitPages) ogg_stream_pagein(&stream_, &page_);
            continue;
        }
        if (result < 0) {
            log("sndtop", "error7");
            submitPages = false;
            continue;
        }
        if (!feed(in)) {
            log("sndtop", "error9"); // the data ends before the first audio packet
            return;
        }
    }
}

void OggDecoder::restart(const OggInput& in, const SoundLog& log) {
    clear();
    *in.readPosition = 0;
    readHeaders(in, log);
    startDecoder(in, log);
    samplesSinceStart_ = 0;
}

void OggDecoder::fill(const OggInput& in, uint8_t* out, size_t bytes, bool loop, int32_t gain,
                      const SoundLog& log) {
    size_t p = 0;
    bool submitPages = true;
    // At least one whole 4-byte frame must fit; a partial trailing frame and anything not produced
    // are zeroed by the memset below.
    while (p + 4 <= bytes && dspReady_ && !dead_) {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&dsp_, &pcm);
        if (available > 0) {
            submitPages = true;
            // n is capped by the frames that fit: with 1000 available and 2000 bytes left, 500
            // frames are written and the other 500 stay in the decoder for the next call.
            const size_t n = std::min<size_t>(static_cast<size_t>(available), (bytes - p) / 4);
            convertFrames(pcm, info_.channels, n, gain, out + p);
            p += 4 * n;
            // This tells libvorbis how many frames were taken, so the next pcmout starts after
            // them.
            vorbis_synthesis_read(&dsp_, static_cast<int>(n));
            samplesSinceStart_ += n;
            continue;
        }
        const int got = ogg_stream_packetout(&stream_, &packet_);
        if (got == 1) {
            if (vorbis_synthesis(&block_, &packet_) == 0) vorbis_synthesis_blockin(&dsp_, &block_);
            continue;
        }
        if (got < 0) continue;
        const int result = ogg_sync_pageout(&sync_, &page_);
        if (result > 0) {
            if (submitPages) ogg_stream_pagein(&stream_, &page_);
            continue;
        }
        if (result < 0) {
            log("Sndcopy", "error8");
            submitPages = false; // until samples are next available
            continue;
        }
        if (feed(in)) continue;
        // The data is used up.
        if (!loop) break;
        // A whole pass with no samples marks the decoder dead; dead_ survives clear and restart,
        // so every later fill returns silence.
        if (samplesSinceStart_ == 0) {
            dead_ = true;
            break;
        }
        // restart rewinds readPosition to 0, rereads the headers and zeroes samplesSinceStart_, so
        // the next pass is judged afresh.
        restart(in, log);
        submitPages = true;
        feed(in);
    }
    std::memset(out + p, 0, bytes - p);
}

void OggDecoder::clear() {
    if (streamReady_) ogg_stream_clear(&stream_);
    if (dspReady_) {
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
    }
    if (infoReady_) {
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    if (syncReady_) ogg_sync_clear(&sync_);
    // The flags are lowered so that a second clear, such as the destructor after restart, releases
    // nothing twice.
    streamReady_ = dspReady_ = infoReady_ = syncReady_ = headersOk_ = false;
}

int32_t OggDecoder::lengthMs(const uint8_t* data, int32_t size) {
    // The granule field takes bytes 6 to 13 after the tag, so a tag can count only where
    // those lie inside the data.
    for (int32_t at = size - 14; at > 0; --at) {
        if (std::memcmp(data + at, "OggS", 4) != 0) continue;
        uint64_t bits = 0;
        // The granule is little-endian in bytes 6 to 13 after the tag; i counts down so the most
        // significant byte is shifted in first.
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | data[at + 6 + i];
        const int64_t granule = static_cast<int64_t>(bits);
        // granule * 1000 / 44100 without overflowing: quotient and remainder apart.
        const int64_t ms = granule / 44100 * 1000 + granule % 44100 * 1000 / 44100;
        return static_cast<int32_t>(ms);
    }
    return 0;
}

} // namespace zelk::sound
