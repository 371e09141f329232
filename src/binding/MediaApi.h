// The process-wide table of media-library entry points.
//
// Nothing in the program links the media libraries: their headers give types, constants
// and inline helpers, and every call goes through `ff`, whose pointers are bound by name
// at run time (LoadMediaLibraries). Each pointer is typed from the header's declaration,
// so a call with a wrong signature does not compile.
//
// To call a further entry, add its name to the list of its library below.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include "myutil.h"

// Entry points per library, in binding order.
#define QUILLON_AVCODEC_ENTRIES(X)                                                        \
    X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_find_encoder_by_name)    \
    X(avcodec_find_decoder_by_name) X(avcodec_find_encoder) X(avcodec_find_decoder)       \
    X(avcodec_open2) X(avcodec_close) X(avcodec_send_packet) X(avcodec_receive_frame)     \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(avcodec_flush_buffers)              \
    X(avcodec_parameters_to_context) X(avcodec_parameters_from_context)                   \
    X(avcodec_parameters_copy) X(avcodec_parameters_alloc) X(avcodec_parameters_free)     \
    X(avcodec_decode_subtitle2) X(avcodec_encode_subtitle) X(avsubtitle_free)             \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_packet_ref)              \
    X(av_packet_clone) X(av_packet_rescale_ts) X(av_packet_get_side_data)                 \
    X(av_packet_new_side_data) X(av_new_packet) X(av_shrink_packet)                        \
    X(avcodec_get_name) X(avcodec_descriptor_get) X(avcodec_string)                        \
    X(av_get_audio_frame_duration) X(avcodec_get_class) X(av_codec_iterate)               \
    X(av_codec_is_encoder) X(av_codec_is_decoder) X(avcodec_version)

// Each list is an X-macro that calls X once per name. One list therefore declares the members of
// MediaFunctions through QUILLON_DECLARE_ENTRY, and also builds its loader's LibraryEntry rows
// through QUILLON_ENTRY_ROW. The libavformat loader looks up exactly these names, in this order,
// with dlsym on its own handle. A name it cannot find fails the whole load, and the message names
// it.
#define QUILLON_AVFORMAT_ENTRIES(X)                                                       \
    X(avformat_alloc_context) X(avformat_alloc_output_context2) X(avformat_free_context)  \
    X(avformat_open_input) X(avformat_close_input) X(avformat_find_stream_info)           \
    X(avformat_new_stream) X(avformat_write_header) X(av_write_trailer)                   \
    X(av_interleaved_write_frame) X(av_write_frame) X(av_read_frame) X(av_seek_frame)     \
    X(avformat_seek_file) X(av_guess_format) X(av_guess_codec) X(av_find_input_format)    \
    X(av_filename_number_test) X(avio_open) X(avio_open2) X(avio_closep) X(avio_seek)     \
    X(avio_size) X(avio_flush) X(av_dump_format) X(av_pkt_dump_log2) X(av_hex_dump_log)   \
    X(av_codec_get_id) X(av_codec_get_tag) X(avformat_query_codec) X(avformat_get_class)  \
    X(av_muxer_iterate) X(av_demuxer_iterate) X(avformat_version) X(av_probe_input_format2)    \
    X(av_stream_get_side_data) X(av_stream_new_side_data)

// Every name in the libavutil list must be declared by one of the headers above, because its
// member's type comes from that declaration. A name may appear in only one list; otherwise
// MediaFunctions declares the member twice and does not compile.
#define QUILLON_AVUTIL_ENTRIES(X)                                                         \
    X(av_log_set_callback) X(av_log_default_callback) X(av_log_get_level)                 \
    X(av_log_set_level) X(av_log) X(av_log_format_line2) X(av_log_set_flags)              \
    X(av_default_item_name) X(av_strlcpy) X(av_strstart) X(av_reduce) X(av_rescale_q)    \
    X(av_rescale) X(av_rescale_rnd) X(av_rescale_q_rnd) X(av_compare_ts) X(av_gcd)        \
    X(av_d2q) X(av_strdup) X(av_malloc) X(av_mallocz) X(av_realloc) X(av_free)            \
    X(av_freep) X(av_opt_find) X(av_opt_set) X(av_opt_get) X(av_opt_get_int)              \
    X(av_opt_set_int) X(av_opt_set_dict) X(av_opt_set_defaults) X(av_dict_set)            \
    X(av_opt_set_double) X(av_opt_set_q) X(av_opt_set_image_size) X(av_opt_get_double)    \
    X(av_opt_get_q) X(av_opt_get_image_size)                                              \
    X(av_dict_get) X(av_dict_free) X(av_dict_copy) X(av_dict_count) X(av_parse_time)      \
    X(av_parse_video_size) X(av_parse_video_rate) X(av_parse_ratio) X(av_get_pix_fmt)     \
    X(av_get_pix_fmt_name) X(av_pix_fmt_desc_get) X(av_pix_fmt_desc_next)                 \
    X(av_pix_fmt_desc_get_id) X(av_get_sample_fmt) X(av_get_sample_fmt_name)              \
    X(av_get_bytes_per_sample) X(av_sample_fmt_is_planar) X(av_get_packed_sample_fmt)     \
    X(av_samples_get_buffer_size) X(av_samples_alloc) X(av_samples_fill_arrays)           \
    X(av_samples_set_silence) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)        \
    X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_ref) X(av_frame_copy_props) \
    X(av_frame_clone) X(av_frame_copy) X(av_frame_move_ref) X(av_image_get_buffer_size) X(av_image_alloc) X(av_image_fill_arrays) \
    X(av_image_copy) X(av_image_fill_linesizes) X(av_audio_fifo_alloc)                    \
    X(av_audio_fifo_free) X(av_audio_fifo_write) X(av_audio_fifo_read)                    \
    X(av_audio_fifo_size) X(av_audio_fifo_drain) X(av_audio_fifo_reset)                   \
    X(av_fifo_alloc2) X(av_fifo_freep2) X(av_fifo_write) X(av_fifo_read)                  \
    X(av_fifo_can_read) X(av_fifo_can_write) X(av_fifo_reset2)                            \
    X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_channel_layout_copy)   \
    X(av_channel_layout_describe) X(av_channel_layout_compare) X(av_strerror)             \
    X(av_gettime) X(av_gettime_relative) X(av_usleep) X(av_get_picture_type_char)        \
    X(av_get_media_type_string) X(avutil_version) X(av_frame_is_writable) X(av_buffer_unref)   \
    X(av_display_rotation_get) X(av_display_rotation_set)

// The libswscale entries are bound in this order. The first missing one stops binding and nulls
// the slots already set, so the table never holds part of a library.
#define QUILLON_SWSCALE_ENTRIES(X)                                                        \
    X(sws_alloc_context) X(sws_init_context) X(sws_getContext) X(sws_getCachedContext)    \
    X(sws_freeContext) X(sws_scale) X(sws_get_class) X(swscale_version)                     \
    X(sws_isSupportedInput) X(sws_isSupportedOutput)

// The libswresample header is included inside extern "C", which gives its declarations C linkage.
// The names then match the unmangled symbols the library exports.
#define QUILLON_SWRESAMPLE_ENTRIES(X)                                                     \
    X(swr_alloc) X(swr_alloc_set_opts2) X(swr_init) X(swr_is_initialized) X(swr_free)     \
    X(swr_convert) X(swr_set_compensation) X(swr_get_delay) X(swr_get_out_samples)       \
    X(swr_next_pts) X(swresample_version)

// These declarations come from myutil.h. As in the other lists, each name must be exported by its
// library under exactly this name, or loading fails.
#define QUILLON_MYUTIL_ENTRIES(X)                                                         \
    X(my_vsprintf) X(my_fprintf) X(my_snprintf) X(my_fopen) X(my_ftell) X(my_fread)       \
    X(my_fwrite) X(my_fseek) X(my_fclose) X(my_strtok) X(my_strtol) X(my_strtod)

// Example: X(av_read_frame) becomes decltype(&::av_read_frame) av_read_frame = nullptr;. The ::
// names the global function the headers declare, so every call through ff is checked against its
// real parameters. Each pointer starts null.
#define QUILLON_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;

// Holds one pointer member per name across all six lists and nothing else; its single instance is
// ff.
struct MediaFunctions {
    // Member order follows the lists. Binding goes by name through each row's bind function, not
    // by position in the struct.
    QUILLON_AVCODEC_ENTRIES(QUILLON_DECLARE_ENTRY)
    QUILLON_AVFORMAT_ENTRIES(QUILLON_DECLARE_ENTRY)
    QUILLON_AVUTIL_ENTRIES(QUILLON_DECLARE_ENTRY)
    QUILLON_SWSCALE_ENTRIES(QUILLON_DECLARE_ENTRY)
    QUILLON_SWRESAMPLE_ENTRIES(QUILLON_DECLARE_ENTRY)
    QUILLON_MYUTIL_ENTRIES(QUILLON_DECLARE_ENTRY)
};

// The bound entry points; all null until LoadMediaLibraries succeeds.
extern MediaFunctions ff;
