// Whether the inputs' subtitles can go into an output file. Decoded subtitles are either
// text or pictures, and an encoder takes only its own kind; a copied stream needs a
// container that carries its codec. Subtitles that cannot go in are left out with a
// notice: the pictures and the sound still convert.
#include "EngineText.h"
#include "StreamKinds.h"
#include "Transcoder.h"

using engine_text::Printf;

namespace {

constexpr int SubtitleKinds = AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB;

int SubtitleKindOf(AVCodecID Id)
{
    const AVCodecDescriptor *descriptor = ff.avcodec_descriptor_get(Id);
    return descriptor ? descriptor->props & SubtitleKinds : 0;
}

} // namespace

// The stream the output's subtitles come from when no map says otherwise: the first.
const AVStream *TCustomTranscoder::FirstInputSubtitle(int &FileIndex) const
{
    for (int i = 0; i < InputFileCount; ++i)
        for (unsigned j = 0; j < InputFiles[i]->nb_streams; ++j)
            if (SourceKind(InputFiles[i]->streams[j]) == AVMEDIA_TYPE_SUBTITLE) {
                FileIndex = i;
                return InputFiles[i]->streams[j];
            }
    return nullptr;
}

bool TCustomTranscoder::SubtitlesFit(const AVFormatContext *Output)
{
    int fileIndex = 0;
    const AVStream *source = FirstInputSubtitle(fileIndex);
    return !source || SubtitleFits(Output, fileIndex, source);
}

bool TCustomTranscoder::SubtitleFits(const AVFormatContext *Output, int FileIndex, const AVStream *Source)
{
    const AVStream *source = Source;
    const int fileIndex = FileIndex;
    const AVCodecID inputId = source->codecpar->codec_id;
    const char *inputName = ff.avcodec_get_name(inputId);
    std::string problem;
    if (SubtitleStreamCopy) {
        if (ff.avformat_query_codec(Output->oformat, inputId, FF_COMPLIANCE_NORMAL) == 0)
            problem = Printf("%s does not carry %s subtitles", Output->oformat->name, inputName);
    } else {
        AVCodecID outputId = AV_CODEC_ID_NONE;
        if (SubtitleCodecName) {
            // An unknown name is reported by the stream's creation, which fails on it.
            try {
                outputId = NamedCodecId(SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, true);
            } catch (const TranscodeException &) {
                return true;
            }
        } else {
            outputId = ff.av_guess_codec(Output->oformat, nullptr, Output->url, nullptr, AVMEDIA_TYPE_SUBTITLE);
        }
        const int inputKind = SubtitleKindOf(inputId), outputKind = SubtitleKindOf(outputId);
        if (!ff.avcodec_find_decoder(inputId))
            problem = Printf("no decoder for %s subtitles", inputName);
        else if (!ff.avcodec_find_encoder(outputId))
            problem = Printf("no encoder for %s", ff.avcodec_get_name(outputId));
        else if (!(inputKind & outputKind))
            problem = Printf("%s subtitles cannot be converted to %s", inputName, ff.avcodec_get_name(outputId));
    }
    if (problem.empty())
        return true;
    Log(elInfo, Printf("Subtitles of input stream #%d.%d left out: %s", fileIndex, source->index, problem.c_str()));
    return false;
}
