// A message-box service for tests: records every box and answers it from a
// script (or with the box's default button when the script is empty).
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/base/MessageBox.h"

class ScriptedMessageBox : public IMessageBoxService {
 public:
  ScriptedMessageBox();  // installs itself
  ~ScriptedMessageBox() override;  // restores the previous service

  // The next boxes are answered with these results, in order.
  void Answer(std::initializer_list<int> results);
  int Show(const MessageBoxRequest& request) override;

  std::vector<MessageBoxRequest> Shown() const;
  size_t Count() const;
  MessageBoxRequest Last() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::deque<int> m_answers;
  std::vector<MessageBoxRequest> m_shown;
  IMessageBoxService* m_previous;
};
