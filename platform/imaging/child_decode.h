// Decoding in a child process (child_call.h) for libraries that may spin or fault inside one
// call: the child decodes, sends the picture back through a pipe, and the parent checks what
// came back before it keeps it. A child that runs out of time or dies becomes a failure with a
// reason that names the decoder.
#pragma once

#include <functional>
#include <string>

#include "platform/imaging/child_call.h"
#include "platform/imaging/decoded_image.h"

namespace platform::imaging {

// The reason for a child that did not finish its work (TooLong, Crashed, NotRun), naming the
// decoder ("the AVIF decoder crashed"); empty for Done and Failed.
std::string ChildFailureReason(ChildOutcome outcome, const std::string& decoderName);

// Runs `decode` in a child under the current decode budget (the child's CPU time is the
// budget's; the picture that comes back is counted against its memory) and fills `out`.
bool DecodeInChild(const std::function<bool(DecodedImage&, std::string&)>& decode, const std::string& decoderName,
                   DecodedImage& out, std::string& error);

}  // namespace platform::imaging
