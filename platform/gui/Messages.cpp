/*
 * Keeps, per thread, a first-in first-out queue of messages and a list pairing handles with live
 * forms; Post accepts only handles in that list, Unregister purges both, and the free functions
 * post to the calling thread's queue.
 */
#include "Messages.h"

#include <algorithm>

HWND TEventQueue::Register(TForm& form) {
  // Handles count up from 1 and are never reused, so 0 stays free for the quit message and a stale
  // handle finds no form.
  const HWND handle = nextHandle_++;
  forms_.emplace_back(handle, &form);
  return handle;
}

void TEventQueue::Unregister(HWND handle) {
  std::erase_if(forms_, [handle](const auto& entry) { return entry.first == handle; });
  // Dropping the queued messages here keeps Take from ever handing out a message for a form that
  // is gone.
  std::erase_if(messages_, [handle](const TMessage& m) { return m.Handle == handle; });
}

TForm* TEventQueue::Find(HWND handle) const {
  for (const auto& [h, form] : forms_)
    if (h == handle)
      return form;
  return nullptr;
}

std::vector<TForm*> TEventQueue::Forms() const {
  std::vector<TForm*> forms;
  forms.reserve(forms_.size());
  for (const auto& entry : forms_)
    forms.push_back(entry.second);
  return forms;
}

bool TEventQueue::Post(HWND handle, const TMessageBody& body) {
  if (Find(handle) == nullptr)
    return false;
  messages_.push_back(TMessage{handle, body});
  return true;
}

void TEventQueue::PostQuit() {
  messages_.push_back(TMessage{0, TQuitMessage{}});
}

bool TEventQueue::Take(TMessage& message) {
  if (messages_.empty())
    return false;
  message = messages_.front();
  messages_.pop_front();
  return true;
}

void TEventQueue::DiscardInput() {
  std::erase_if(messages_, [](const TMessage& m) {
    return std::holds_alternative<TMouseDownMessage>(m.Body) ||
           std::holds_alternative<TKeyMessage>(m.Body);
  });
}

TEventQueue& EventQueue() {
  thread_local TEventQueue queue;
  return queue;
}

bool PostMessageA(HWND handle, TUserMessage msg) {
  return EventQueue().Post(handle, TPostedMessage{msg});
}

void PostQuitMessage() {
  EventQueue().PostQuit();
}
