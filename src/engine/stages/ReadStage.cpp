// The reading stage's work on each packet read, and its end.
#include "stages/ReadStage.h"

#include <algorithm>

#include "RunRecords.h"

namespace stages {

bool TReadStage::Work(TReadPacket &Input)
{
    // The writer weighs how far the outputs have grown against what has been read.
    if (AVIOContext *source = Engine.InputFiles[Input.File]->pb)
        Engine.Run->Writer.NoteInputRead(Input.File, std::max<int64_t>(0, ff.avio_seek(source, 0, SEEK_CUR)));
    Engine.HandleReadPacket(Input.File, Input.Packet);
    return true;
}

void TReadStage::Close() { Engine.DrainDecoders(); }

} // namespace stages
