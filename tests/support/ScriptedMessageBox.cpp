/*
 * Stands in for the installed message-box service as long as the object lives, recording each
 * request and taking its result from the script. One mutex guards script and record, so boxes may
 * be shown on one thread while the test reads on another.
 */
#include "tests/support/ScriptedMessageBox.h"

ScriptedMessageBox::ScriptedMessageBox() : m_previous(SetMessageBoxService(this)) {}

// Nested instances must go in reverse order of creation, or a dead one is reinstalled.
ScriptedMessageBox::~ScriptedMessageBox() { SetMessageBoxService(m_previous); }

void ScriptedMessageBox::Answer(std::initializer_list<int> results) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_answers.insert(m_answers.end(), results.begin(), results.end());
}

int ScriptedMessageBox::Show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.push_back(request);
  if (m_answers.empty()) return MessageBoxDefaultResult(request.type);
  int result = m_answers.front();
  m_answers.pop_front();
  return result;
}

std::vector<MessageBoxRequest> ScriptedMessageBox::Shown() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown;
}

size_t ScriptedMessageBox::Count() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown.size();
}

MessageBoxRequest ScriptedMessageBox::Last() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown.empty() ? MessageBoxRequest{} : m_shown.back();
}

// Answers not yet used stay in the script.
void ScriptedMessageBox::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.clear();
}
