// quillon-cli --batch-pace: the batch accountant as a filter, for front ends that run
// files elsewhere (quillon-farm's workers) and want the same time left as the window
// and quillon-cli. It reads one JSON object per line on standard input and answers each
// with one line on standard output:
//
//   in:  {"event":"plan","index":3,"total_ms":60000,"cost":8160000}
//                                                         a file of the batch (total and cost
//                                                         optional; cost: the relative work
//                                                         of a second of it: width x height x
//                                                         frames per second + 480000, as
//                                                         src/app/ConversionCost.h has it)
//        {"event":"start","index":3}                      the file started on a free slot
//                                                         (else its first progress line counts,
//                                                         moved back by its time_ms / speed)
//        {"event":"progress","index":3,"time_ms":..,"total_ms":..,"size":..}
//        {"event":"end","index":3,"status":"Done"}        "Done", "Fail" or "Abort"
//        {"event":"stop"}                                 a stop was asked: the clocks stop
//   each may carry "at_ms", its time in ms on any steady clock of the sender's; without it
//   the time the line is read counts. The progress and end lines are quillon-cli's own
//   --json events, so a worker's events can be passed on as they are.
//   out: {"event":"pace","percent":40,"elapsed_ms":..,"eta_ms":..|null,"speed":..|null,
//         "index":3,"file_speed":..|null,"file_eta_ms":..|null}   (the file part for progress)
//
// --jobs N is the number of slots (files converted at once). A line that is not such an
// event is answered {"event":"error","message":...} and changes nothing.
#pragma once

#include <cstdio>

int RunPaceFilter(int Slots, std::FILE *In, std::FILE *Out);
