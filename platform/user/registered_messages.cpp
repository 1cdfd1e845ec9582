// Registered window messages: one number per name (compared case-insensitively) for the life
// of the process, from 0xC000 up.
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

constexpr std::size_t kLongestName = 255;
// Numbers from MAXINTATOM (0xC000) to this one leave room for 16384 names.
constexpr UINT kLastNumber = 0xFFFF;

struct RegisteredMessages {
  std::mutex lock;
  std::unordered_map<std::string, UINT> numbers;  // by folded name
  std::vector<std::string> names;                 // index: number - MAXINTATOM
};

// Allocated once and never freed, so it can still be used while static objects are being
// destroyed.
RegisteredMessages& Table() {
  static RegisteredMessages* table = new RegisteredMessages();
  return *table;
}

}  // namespace

std::string RegisteredMessageName(UINT message) {
  RegisteredMessages& table = Table();
  std::lock_guard guard(table.lock);
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // numbers.
  if (message < MAXINTATOM || message - MAXINTATOM >= table.names.size()) return {};
  return table.names[message - MAXINTATOM];
}

}  // namespace platform::user

using namespace platform::user;

UINT RegisterWindowMessage(LPCSTR name) {
  std::size_t length = name ? std::strlen(name) : 0;
  if (length == 0 || length > kLongestName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisteredMessages& table = Table();
  // Held from the search to the insertion, so two threads registering the same new name get one
  // number.
  std::lock_guard guard(table.lock);
  std::string key = FoldCase(name);
  auto found = table.numbers.find(key);
  if (found != table.numbers.end()) return found->second;
  // The next number follows from the count of names: with two registered, the third gets 0xC002.
  // Names must therefore only ever be appended.
  UINT number = MAXINTATOM + static_cast<UINT>(table.names.size());
  if (number > kLastNumber) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The list keeps the spelling of the first registration; the map holds the folded key.
  table.names.emplace_back(name);
  table.numbers.emplace(std::move(key), number);
  return number;
}
