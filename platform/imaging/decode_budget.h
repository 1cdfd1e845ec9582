// What one decode may cost: memory (default 512 MiB, VELLORA_DECODE_MEMORY_MIB changes it) and
// CPU time (default 10 s, VELLORA_DECODE_CPU_SECONDS). Each decoder passes the memory that is
// left on to its library's own limits, reserves its own large blocks here before it allocates
// them, and checks the CPU time between rows. A picture over the budget fails like a broken one.
//
// A budget covers the decodes started on its thread while its scope lives; a decoder called
// outside any scope opens one of its own.
#pragma once

#include <cstdint>
#include <string>

namespace platform::imaging {

inline constexpr std::uint64_t kDefaultDecodeMemoryBytes = std::uint64_t{512} << 20;
inline constexpr double kDefaultDecodeCpuSeconds = 10.0;
inline constexpr const char* kDecodeMemoryVariable = "VELLORA_DECODE_MEMORY_MIB";
inline constexpr const char* kDecodeCpuVariable = "VELLORA_DECODE_CPU_SECONDS";

// The limits as the environment sets them now (the defaults when unset or not a positive number).
std::uint64_t DecodeMemoryLimit();
double DecodeCpuLimitSeconds();

class DecodeBudget {
 public:
  DecodeBudget(std::uint64_t memoryLimit, double cpuSeconds);

  // Counts `bytes` against the memory limit until the budget ends; false (and the budget
  // marked exceeded) when they do not fit.
  bool Reserve(std::uint64_t bytes);
  // What may still be reserved.
  std::uint64_t Remaining() const { return limit_ - reserved_; }
  std::uint64_t Limit() const { return limit_; }
  // True once the CPU time of this thread since the budget began is over the bound (the budget
  // is then marked exceeded).
  bool OutOfTime();
  // Marks the budget exceeded by a library's own memory limit.
  void MarkOverMemory() { overMemory_ = true; }

  bool Exceeded() const { return overMemory_ || overTime_; }
  // The failure reason of a decode over the budget, naming the limit and how to raise it.
  std::string Reason() const;

 private:
  std::uint64_t limit_;
  std::uint64_t reserved_ = 0;
  double cpuLimit_;
  double cpuStart_;
  unsigned checks_ = 0;  // OutOfTime reads the clock at every kClockEvery-th call
  bool overMemory_ = false;
  bool overTime_ = false;
};

// The budget of the decodes on this thread: the innermost open scope's.
DecodeBudget& CurrentDecodeBudget();

// Opens a budget for this thread unless one is open already (then it joins that one).
class DecodeBudgetScope {
 public:
  DecodeBudgetScope();
  ~DecodeBudgetScope();
  DecodeBudgetScope(const DecodeBudgetScope&) = delete;
  DecodeBudgetScope& operator=(const DecodeBudgetScope&) = delete;

  DecodeBudget& Budget() { return *budget_; }

 private:
  DecodeBudget own_;
  DecodeBudget* budget_;
  bool opened_;
};

}  // namespace platform::imaging
