// Outputs that keep their tracks also keep the first input's chapters and file tags.
// Chapters are moved onto the output's time line (the part of the input a start time
// and a recording time cut out); tags that only describe the input's own container are
// not carried, and tags set by options are not overwritten.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>

#include "MatroskaChapterLanguages.h"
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

// The chapters' language: the one the demuxer gave a chapter, else, for a Matroska source
// (whose demuxer does not read it), the source's own; written into finished Matroska and
// WebM outputs, where the muxer wrote "und" (MatroskaChapterLanguages.h).
void TCustomTranscoder::KeepChapterLanguages()
{
    if (!KeepAllTracks || InputFileCount == 0)
        return;
    const AVFormatContext *input = InputFiles[0];
    std::map<uint64_t, std::string> sourceLanguages;
    bool sourceRead = false;
    for (int i = 0; i < OutputFileCount; ++i) {
        const AVFormatContext *output = OutputFiles[i];
        const char *format = output->oformat ? output->oformat->name : "";
        if (output->nb_chapters == 0 || !OutputFileStates[i].LocalFile ||
            (strcmp(format, "matroska") != 0 && strcmp(format, "webm") != 0))
            continue;
        if (!sourceRead && input->iformat && strstr(input->iformat->name, "matroska") && input->url) {
            sourceLanguages = matroska_chapters::LanguagesByUid(input->url);
            sourceRead = true;
        }
        std::vector<std::string> languages;
        bool known = false;
        for (unsigned k = 0; k < output->nb_chapters; ++k) {
            const AVChapter *chapter = output->chapters[k];
            std::string language;
            if (const AVDictionaryEntry *tag = ff.av_dict_get(chapter->metadata, "language", nullptr, 0))
                language = tag->value;
            else if (auto found = sourceLanguages.find(static_cast<uint64_t>(chapter->id)); found != sourceLanguages.end())
                language = found->second;
            known = known || (!language.empty() && language != "und");
            languages.push_back(language);
        }
        if (!known)
            continue;
        if (const std::string failure = matroska_chapters::SetLanguages(output->url, languages); !failure.empty())
            Log(elInfo, "The chapters' language is not kept: " + failure);
    }
}
