/*
 * Fills the row as the window's file list would, then marks the source unreadable and keeps the
 * probe's error text when the probe failed.
 */
#include "SourceDescription.h"

#include "FileRows.h"
#include "MediaProbe.h"

TSourceDescription DescribeSource(TMediaProbe &Probe, const std::string &Path)
{
    TSourceDescription description;
    description.Row = DescribeFile(Probe, Path, std::string());
    description.Readable = !ProbeFailed(description.Row);
    if (!description.Readable)
        description.Error = Probe.ProbeError;
    return description;
}
