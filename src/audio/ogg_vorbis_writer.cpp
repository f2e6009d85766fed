/*
 * Encodes PCM into a complete Ogg Vorbis file in memory. Samples go in chunks to the analyser,
 * which yields blocks; blocks become packets, packets are gathered into pages, and each finished
 * page is appended to the result. The loop ends when the page marked as last has been written.
 */
#include "audio/ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

namespace {

// The page points into memory of the ogg stream, so it is copied before the next call on that
// stream.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::optional<std::vector<uint8_t>> OggVorbisWriter::Encode(const float* samples, size_t frames, int channels,
                                                            int rate, float quality) {
    if (channels < 1 || channels > 2 || rate <= 0) return std::nullopt;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return std::nullopt;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number will do, as the file holds a single logical stream.
    ogg_stream_init(&stream, 0x5A4F5256);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The headers end on a page of their own, so audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    constexpr size_t kChunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds 0 and tells the encoder
        // that the input is over, which produces the final page. Empty input gets there on the
        // first pass.
        const size_t n = frames - done < kChunk ? frames - done : kChunk;
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Interleaved to separate channels: frame 3, channel 1 of a stereo input is
                    // samples[7].
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // A chunk may complete no block or several, so the encoder is drained before more input is
        // given.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
    }

    // Released in reverse order of setup, since the block refers to the dsp state and that to
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
