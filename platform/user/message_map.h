// Message maps: how windows and dialogs dispatch. A class keeps one static table that names,
// for each message it handles, the member function that handles it:
//
//   class CMainDlg : public platform::user::Dialog {
//     ...
//     LRESULT OnEngine(WPARAM code, LPARAM argument);
//     LRESULT OnMenuCommand(WPARAM code, LPARAM);
//     void OnQuit();
//     void OnPageChanged(NMHDR* header, LRESULT* result);
//     static const platform::user::MessageMap<CMainDlg> kMessageMap;
//   };
//
//   const MessageMap<CMainDlg> CMainDlg::kMessageMap = {
//       MapMessage(WM_ENGINE, &CMainDlg::OnEngine),
//       MapRegisteredMessage(g_menuMessage, &CMainDlg::OnMenuCommand),  // number read at dispatch
//       MapCommand(32774, &CMainDlg::OnQuit),                           // menu item or button click
//       MapCommand(1001, EN_CHANGE, &CMainDlg::OnFolderEdited),         // one notification code
//       MapNotify(1000, TCN_SELCHANGE, &CMainDlg::OnPageChanged),
//   };
//
//   CMainDlg::CMainDlg() : Dialog(102) { BindMessageMap(kMessageMap); }
//
// Each constructor binds its own class's table; at dispatch the most derived table is asked
// first, then its bases', and a message no table takes goes to the window's default handling.
// Handlers of a base class may stand in a derived class's table.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

class Window;

template <class Owner>
struct MessageMapEntry {
  // WM_* message (or a registered one): the handler answers the message's result.
  using MessageHandler = LRESULT (Owner::*)(WPARAM, LPARAM);
  // WM_COMMAND from a menu item, an accelerator or a control's notification.
  using CommandHandler = void (Owner::*)();
  // WM_NOTIFY: the handler may set the result (0 unless it does).
  using NotifyHandler = void (Owner::*)(NMHDR*, LRESULT*);

  enum class Kind { Message, RegisteredMessage, Command, MenuCommand, Notify };

  Kind kind = Kind::Message;
  UINT message = 0;               // Message
  const UINT* registered = nullptr;  // RegisteredMessage: where the number is kept
  UINT id = 0;                    // Command, MenuCommand, Notify
  UINT code = 0;                  // Command, Notify
  std::variant<MessageHandler, CommandHandler, NotifyHandler> handler;

  MessageMapEntry() = default;
  MessageMapEntry(Kind k, UINT m, const UINT* r, UINT i, UINT c, MessageHandler h)
      : kind(k), message(m), registered(r), id(i), code(c), handler(h) {}
  MessageMapEntry(Kind k, UINT i, UINT c, CommandHandler h) : kind(k), id(i), code(c), handler(h) {}
  MessageMapEntry(Kind k, UINT i, UINT c, NotifyHandler h) : kind(k), id(i), code(c), handler(h) {}

  // An entry made with a base class's handler.
  template <class Base>
    requires(std::is_base_of_v<Base, Owner> && !std::is_same_v<Base, Owner>)
  MessageMapEntry(const MessageMapEntry<Base>& other)  // NOLINT: implicit on purpose
      : kind(static_cast<Kind>(other.kind)),
        message(other.message),
        registered(other.registered),
        id(other.id),
        code(other.code),
        handler(std::visit(
            [](auto h) -> std::variant<MessageHandler, CommandHandler, NotifyHandler> {
              if constexpr (std::is_convertible_v<decltype(h), MessageHandler>) {
                return MessageHandler(h);
              } else if constexpr (std::is_convertible_v<decltype(h), CommandHandler>) {
                return CommandHandler(h);
              } else {
                return NotifyHandler(h);
              }
            },
            other.handler)) {}

  bool Matches(UINT msg, WPARAM wParam, LPARAM lParam) const {
    switch (kind) {
      case Kind::Message:
        return msg == message;
      case Kind::RegisteredMessage:
        return registered && *registered != 0 && msg == *registered;
      case Kind::MenuCommand:
        return msg == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) <= 1;
      case Kind::Command:
        return msg == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) == code;
      case Kind::Notify: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        return msg == WM_NOTIFY && header && header->idFrom == id && header->code == code;
      }
    }
    return false;
  }

  LRESULT Call(Owner& owner, WPARAM wParam, LPARAM lParam) const {
    if (auto* h = std::get_if<MessageHandler>(&handler)) return (owner.**h)(wParam, lParam);
    if (auto* h = std::get_if<CommandHandler>(&handler)) {
      (owner.**h)();
      return 0;
    }
    LRESULT result = 0;
    (owner.*std::get<NotifyHandler>(handler))(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
  }

};

template <class Owner>
MessageMapEntry<Owner> MapMessage(UINT message, LRESULT (Owner::*handler)(WPARAM, LPARAM)) {
  return {MessageMapEntry<Owner>::Kind::Message, message, nullptr, 0, 0, handler};
}

// For a registered message: `number` is the variable that holds it once registered.
template <class Owner>
MessageMapEntry<Owner> MapRegisteredMessage(const UINT& number, LRESULT (Owner::*handler)(WPARAM, LPARAM)) {
  return {MessageMapEntry<Owner>::Kind::RegisteredMessage, 0, &number, 0, 0, handler};
}

// WM_COMMAND with this id from a menu (code 0, which is also a button's BN_CLICKED) or an
// accelerator (code 1).
template <class Owner>
MessageMapEntry<Owner> MapCommand(UINT id, void (Owner::*handler)()) {
  return {MessageMapEntry<Owner>::Kind::MenuCommand, id, 0, handler};
}

// WM_COMMAND with this id and exactly this notification code.
template <class Owner>
MessageMapEntry<Owner> MapCommand(UINT id, UINT code, void (Owner::*handler)()) {
  return {MessageMapEntry<Owner>::Kind::Command, id, code, handler};
}

template <class Owner>
MessageMapEntry<Owner> MapNotify(UINT id, UINT code, void (Owner::*handler)(NMHDR*, LRESULT*)) {
  return {MessageMapEntry<Owner>::Kind::Notify, id, code, handler};
}

// One class's table, first match wins.
template <class Owner>
class MessageMap {
 public:
  MessageMap(std::initializer_list<MessageMapEntry<Owner>> entries) : entries_(entries) {}

  bool Dispatch(Owner& owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
    for (const auto& entry : entries_) {
      if (!entry.Matches(message, wParam, lParam)) continue;
      result = entry.Call(owner, wParam, lParam);
      return true;
    }
    return false;
  }

 private:
  std::vector<MessageMapEntry<Owner>> entries_;
};

// A bound table, as the window keeps it.
struct MessageMapLink {
  const void* map;
  bool (*dispatch)(Window& window, const void* map, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

template <class Owner>
bool DispatchMessageMap(Window& window, const void* map, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
  return static_cast<const MessageMap<Owner>*>(map)->Dispatch(static_cast<Owner&>(window), message, wParam, lParam,
                                                              result);
}

}  // namespace platform::user
