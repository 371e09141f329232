// Outputs that keep their tracks also keep the first input's chapters and file tags.
// Chapters are moved onto the output's time line (the part of the input a start time
// and a recording time cut out); tags that only describe the input's own container are
// not carried, and tags set by options are not overwritten.
#include <strings.h>

#include <algorithm>

#include "Transcoder.h"

namespace {

// Tags the demuxers report about the container itself; the muxer writes its own.
const char *const ContainerOwnTags[] = {"major_brand", "minor_version", "compatible_brands", "encoder"};

bool IsContainerOwnTag(const char *Key)
{
    for (const char *own : ContainerOwnTags)
        if (strcasecmp(Key, own) == 0)
            return true;
    return false;
}

void KeepFileTags(const AVFormatContext *Input, AVFormatContext *Output)
{
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = ff.av_dict_get(Input->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        if (!IsContainerOwnTag(entry->key))
            ff.av_dict_set(&Output->metadata, entry->key, entry->value, AV_DICT_DONT_OVERWRITE);
}

bool AppendChapter(AVFormatContext *Output, AVChapter *Chapter)
{
    auto *grown = static_cast<AVChapter **>(
        ff.av_realloc(Output->chapters, (Output->nb_chapters + 1) * sizeof(AVChapter *)));
    if (!grown)
        return false;
    Output->chapters = grown;
    Output->chapters[Output->nb_chapters++] = Chapter;
    return true;
}

} // namespace

void TCustomTranscoder::KeepChaptersAndTags()
{
    if (!KeepAllTracks || InputFileCount == 0)
        return;
    for (int i = 0; i < OutputFileCount; ++i) {
        KeepFileTags(InputFiles[0], OutputFiles[i]);
        if (OutputFiles[i]->nb_chapters == 0)
            CopyChapters(InputFiles[0], OutputFiles[i]);
    }
}

void TCustomTranscoder::CopyChapters(const AVFormatContext *Input, AVFormatContext *Output)
{
    // The output's time zero in the input's clock (µs).
    int64_t zero = StartTime + InputCutUs[0];
    if (!CopyTs && Input->start_time != AV_NOPTS_VALUE)
        zero += Input->start_time;
    const bool limited = RecordingTime != MaxRecordingTime;
    for (unsigned k = 0; k < Input->nb_chapters; ++k) {
        const AVChapter *source = Input->chapters[k];
        const int64_t offset = ff.av_rescale_q(zero, AVRational{1, AV_TIME_BASE}, source->time_base);
        const int64_t last = limited ? ff.av_rescale_q(RecordingTime, AVRational{1, AV_TIME_BASE}, source->time_base)
                                     : INT64_MAX;
        const int64_t start = source->start - offset, end = source->end - offset;
        if (end <= 0 || start >= last)
            continue;
        auto *chapter = static_cast<AVChapter *>(ff.av_mallocz(sizeof(AVChapter)));
        if (!chapter)
            throw TranscodeException("av_mallocz fail");
        chapter->id = source->id;
        chapter->time_base = source->time_base;
        chapter->start = std::max<int64_t>(start, 0);
        chapter->end = std::min(end, last);
        if (ff.av_dict_copy(&chapter->metadata, source->metadata, 0) < 0 || !AppendChapter(Output, chapter)) {
            ff.av_dict_free(&chapter->metadata);
            ff.av_free(chapter);
            throw TranscodeException("av_mallocz fail");
        }
    }
}
