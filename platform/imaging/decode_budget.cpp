/*
 * Turns two environment settings into limits and charges a thread's decodes against them. The
 * first scope on a thread publishes its own budget through a thread-local pointer; scopes nested
 * inside it find the pointer set and share that budget's reservations and clock. Once marked
 * exceeded, a budget stays so.
 */
#include "platform/imaging/decode_budget.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace platform::imaging {
namespace {

thread_local DecodeBudget* t_openBudget = nullptr;
// Decoders ask between rows; the thread's CPU clock is read at every 16th question.
constexpr unsigned kClockEvery = 16;

double ThreadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A positive number from the environment, or 0.
double PositiveNumberFrom(const char* variable) {
  const char* text = std::getenv(variable);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Trailing text voids the whole value, so "512MB" gives 0 and the caller uses its default.
  return end && *end == '\0' && value > 0 ? value : 0;
}

std::string MibText(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::uint64_t DecodeMemoryLimit() {
  const double mib = PositiveNumberFrom(kDecodeMemoryVariable);
  // 2^43 MiB is 2^63 bytes, so the product below fits 64 bits; infinity also ends here.
  if (mib <= 0 || mib >= static_cast<double>(std::uint64_t{1} << 43)) return kDefaultDecodeMemoryBytes;
  return static_cast<std::uint64_t>(mib * 1048576.0);
}

double DecodeCpuLimitSeconds() {
  const double seconds = PositiveNumberFrom(kDecodeCpuVariable);
  return seconds > 0 ? seconds : kDefaultDecodeCpuSeconds;
}

DecodeBudget::DecodeBudget(std::uint64_t memoryLimit, double cpuSeconds)
    : limit_(memoryLimit), cpuLimit_(cpuSeconds), cpuStart_(ThreadCpuSeconds()) {}

bool DecodeBudget::Reserve(std::uint64_t bytes) {
  // Comparing with the remainder avoids an overflowing sum and keeps reserved_ within limit_, so
  // Remaining cannot wrap.
  if (bytes > Remaining()) {
    overMemory_ = true;
    return false;
  }
  reserved_ += bytes;
  return true;
}

bool DecodeBudget::OutOfTime() {
  // Calls 1 to 15 skip the clock and the 16th reads it; after an overrun it is not read again.
  if (!overTime_ && ++checks_ % kClockEvery == 0 && ThreadCpuSeconds() - cpuStart_ > cpuLimit_) overTime_ = true;
  return overTime_;
}

std::string DecodeBudget::Reason() const {
  if (overTime_) {
    return "over the decode time limit of " + std::to_string(static_cast<long>(cpuLimit_)) + " s of CPU (" +
           kDecodeCpuVariable + ")";
  }
  return "over the decode memory limit of " + MibText(limit_) + " (" + kDecodeMemoryVariable + ")";
}

DecodeBudget& CurrentDecodeBudget() {
  static thread_local DecodeBudget unlimited(UINT64_MAX, 1e18);  // only reached without any scope
  return t_openBudget ? *t_openBudget : unlimited;
}

DecodeBudgetScope::DecodeBudgetScope()
    : own_(DecodeMemoryLimit(), DecodeCpuLimitSeconds()), budget_(t_openBudget ? t_openBudget : &own_),
      opened_(t_openBudget == nullptr) {
  if (opened_) t_openBudget = &own_;
}

DecodeBudgetScope::~DecodeBudgetScope() {
  // A nested scope must leave the pointer alone, as the outer budget is still in use.
  if (opened_) t_openBudget = nullptr;
}

}  // namespace platform::imaging
