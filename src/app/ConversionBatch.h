// A batch of the window's conversions: the checked rows of the file list that wait to be
// converted, in list order with up to a chosen number of them at once, each with its own
// settings (TRowSettings; the request's choices for a row without), marked in its row
// while it runs and when it ends.
//
// The list may change while the batch runs: rows added, checked or moved up join it in
// their place, rows removed or unchecked before their turn leave it. The batch follows
// its rows by their ids, so a running file keeps its row wherever that row goes (the
// window never removes a running row).
//
// Each file runs as the only task of one conversion component (a "slot"); the window's
// own component is the first slot, and more are made when more files are to run at
// once. When a file ends, its row is marked and the next checked row starts on the slot
// it leaves, at once. Stop reaches every slot: the running files stop before their next
// read and still close their outputs validly ("Abort"), and no further file starts.
// Because the next file is started inside the handling of the previous one's end, on
// the object's own thread, no stop can fall between two files.
//
// Threads. Everything here runs on the thread that owns the object (the window's). The
// components report on their worker threads; those reports go into an inbox (under a
// lock of its own, the innermost) and the owning thread is woken to take them, in the
// order they came. A report carries the slot's file number, so a report of a file that
// has since left its slot is dropped.
#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BatchProgress.h"
#include "ConversionQueue.h"
#include "ProfileChoices.h"
#include "ThreadWaker.h"

class TMediaConverter;
class TFileListModel;

// What a batch converts with, as it stood when "Start" was pressed.
struct TBatchRequest {
    TProfileChoices Choices;
    TQueueSettings Settings; // its codec threads are set by the batch, from Simultaneous
    int Simultaneous = 1;    // files converted at once, 1..16
};

class TConversionBatch : public QObject {
    Q_OBJECT
public:
    // Primary is the window's component (bound to the media libraries); Files is the
    // list the batch walks and marks. Both outlive the batch.
    TConversionBatch(TMediaConverter &Primary, TFileListModel &Files, QObject *Parent = nullptr);
    ~TConversionBatch() override;

    // Starts the first files: the checked rows that wait (IsWaiting); when no checked
    // row waits, every checked row is converted again. Does nothing while a batch is
    // active. A batch without a checked row ends at once (finished is emitted).
    void Start(TBatchRequest Request);

    // From Start until the last file of the batch has ended.
    bool Active() const { return FActive; }
    // A file is being converted at this moment.
    bool Converting() const;
    // Stop was asked for and the running files are closing.
    bool Stopping() const { return FActive && FStopRequested; }

    // Holds and lets go of every running file (while the user is asked about stopping).
    void Pause();
    void Resume();
    // No further file starts; the running ones stop and end "Abort". The batch ends
    // (finished) when the last of them has.
    void Stop();
    // Stop, and wait here until every running file has closed its output. Their rows
    // are not marked: the window is going away.
    void StopAndWait();

    const TBatchProgress &Progress() const { return FProgress; }
    // The rows being converted now, in list order.
    std::vector<int> RunningRows() const;
    // The place of Row among the batch's files from 1; 0 when it is not one of them.
    int Ordinal(int Row) const;

signals:
    void fileStarted(int Row);
    void fileEnded(int Row);
    // A file started, reported progress or ended: the batch's figures changed.
    void progressChanged();
    // The batch is over; Stopped when it ended because Stop was asked for.
    void finished(const TBatchSummary &Summary, bool Stopped);

private:
    struct TSlot;
    struct TReport;

    // Takes the reports of the inbox, in order (on the owning thread).
    void DeliverReports();
    void Post(TReport Report);

    TSlot &AddSlot(TMediaConverter &Converter);
    void EnsureSlots(int Count);
    void AttachEvents(TSlot &Slot);
    void DetachEvents(TSlot &Slot);
    int BusySlots() const;
    TSlot *FreeSlot();
    bool Eligible(const TFileRow &Row) const;
    // Brings the plan in line with the list: rows that joined are planned, rows that
    // left before their turn are dropped.
    void SyncPlan();
    int NextRow();
    void FillSlots();
    bool StartFile(TSlot &Slot, int Row);
    void FailBeforeStart(int Id, const std::string &Message);
    // Frees the slot's task made for row Id and fails the row before it started.
    void AbandonTask(TSlot &Slot, int Id, const std::string &Message);
    std::string ReserveOutput(const std::string &Planned);
    void FileProgress(TSlot &Slot, int FrameNumber, int CurrentMs, int64_t Size, int TotalMs);
    void FileEnded(TSlot &Slot, const TTaskResult &Result);
    void FileLog(TSlot &Slot, const std::string &Line);
    void Finish();

    TMediaConverter &Primary;
    TFileListModel &Files;
    std::vector<std::unique_ptr<TSlot>> Slots;
    TBatchRequest Request;
    TBatchProgress FProgress;
    // Output names this batch has given out, and its sources: no file of the batch
    // writes over another one's output or source.
    std::set<std::string> Reserved;
    // The ids of the rows this batch has started or failed.
    std::set<int> Handled;
    int Simultaneous = 1;
    bool FActive = false;
    bool FStopRequested = false;
    // Cleared when the batch is destroyed: no report is posted any more.
    std::atomic<bool> Attached{true};
    std::mutex InboxGuard;
    std::vector<TReport> Inbox;
    TThreadWaker Waker;
};
