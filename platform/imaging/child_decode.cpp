#include "platform/imaging/child_decode.h"

#include <cstdint>
#include <cstring>

#include "platform/imaging/decode_budget.h"

namespace platform::imaging {
namespace {

// What the child sends: width and height (4 bytes each, host order), the alpha flag, then the
// pixels.
constexpr std::size_t kHeaderBytes = 9;

void AppendWord(std::string& to, std::uint32_t value) { to.append(reinterpret_cast<const char*>(&value), 4); }

std::uint32_t ReadWord(const std::string& from, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, from.data() + offset, 4);
  return value;
}

// In the child: the picture, serialised into `message`, or the reason it could not be decoded.
bool DecodeToMessage(const std::function<bool(DecodedImage&, std::string&)>& decode, std::string& message) {
  DecodedImage image;
  std::string reason;
  if (!decode(image, reason)) {
    message = reason.empty() ? "cannot decode the picture" : reason;
    return false;
  }
  // The message is held in the parent besides the picture it becomes: it counts here first, so
  // that a picture the parent could not keep fails here with the budget's reason.
  DecodeBudget& budget = CurrentDecodeBudget();
  if (!budget.Reserve(kHeaderBytes + image.bgra.size())) {
    message = budget.Reason();
    return false;
  }
  message.clear();
  message.reserve(kHeaderBytes + image.bgra.size());
  AppendWord(message, static_cast<std::uint32_t>(image.width));
  AppendWord(message, static_cast<std::uint32_t>(image.height));
  message.push_back(image.hasAlpha ? 1 : 0);
  message.append(reinterpret_cast<const char*>(image.bgra.data()), image.bgra.size());
  return true;
}

// In the parent: the picture the child sent, checked against its own size and the budget.
bool ReadMessage(const std::string& message, DecodeBudget& budget, DecodedImage& out, std::string& error) {
  if (message.size() < kHeaderBytes) {
    error = "bad picture data";
    return false;
  }
  const std::uint32_t width = ReadWord(message, 0), height = ReadWord(message, 4);
  if (!AcceptableSize(width, height) ||
      message.size() - kHeaderBytes != static_cast<std::uint64_t>(width) * height * 4) {
    error = "bad picture data";
    return false;
  }
  if (!budget.Reserve(message.size() - kHeaderBytes)) {
    error = budget.Reason();
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.hasAlpha = message[8] != 0;
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(message.data()) + kHeaderBytes;
  out.bgra.assign(pixels, pixels + (message.size() - kHeaderBytes));
  return true;
}

}  // namespace

std::string ChildFailureReason(ChildOutcome outcome, const std::string& decoderName) {
  switch (outcome) {
    case ChildOutcome::Done:
    case ChildOutcome::Failed: return {};
    case ChildOutcome::TooLong:
      return "over the decode time limit of " + std::to_string(static_cast<long>(DecodeCpuLimitSeconds())) +
             " s of CPU (" + kDecodeCpuVariable + ")";
    case ChildOutcome::Crashed: return "the " + decoderName + " decoder crashed";
    case ChildOutcome::NotRun: return "cannot start the " + decoderName + " decoder";
  }
  return {};
}

bool DecodeInChild(const std::function<bool(DecodedImage&, std::string&)>& decode, const std::string& decoderName,
                   DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  std::string message;
  const ChildOutcome outcome = RunInChild([&](std::string& result) { return DecodeToMessage(decode, result); },
                                          DecodeCpuLimitSeconds(), kHeaderBytes + budget.Remaining(), message);
  if (outcome == ChildOutcome::Failed) {
    error = message;
    return false;
  }
  if (outcome != ChildOutcome::Done) {
    error = ChildFailureReason(outcome, decoderName);
    return false;
  }
  if (!budget.Reserve(message.size())) {
    error = budget.Reason();
    return false;
  }
  return ReadMessage(message, budget, out, error);
}

}  // namespace platform::imaging
