#pragma once
// How fast the caller's line takes bytes, and so whether what was written
// can have left yet: from the queue the kernel reports where it can (a
// socket, a serial line), with the rate learnt from how fast that queue
// drains, and otherwise from the speed the host gives and the bytes sent.
// Where neither tells (a pty whose speed nobody gave), the terminal can:
// asked where its cursor is after what was sent, it answers only once it
// has had all of it, so while a question is out the line is busy, and the
// time an answer took teaches the rate. A question is given up on (no
// picture waits for it any longer) kAnswerGrace after the line can have
// carried what went before it, and while it is out no other is asked, so a
// terminal that never answers is asked once. A line
// whose pace is not known is never taken for a slow one.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace dialdex::platform {

class LinePace {
 public:
  using Clock = std::chrono::steady_clock;
  // `queued` reports the bytes still waiting on the line (QueuedOutputBytes).
  explicit LinePace(std::function<std::size_t()> queued) : queued_(std::move(queued)) {}

  // The line's speed as the host gives it; 0: not known (a local or telnet
  // line). A speed under 300 bps is taken as 300, one that no line has as
  // not known.
  void SetBitsPerSecond(long bps);
  std::optional<double> BytesPerSecond() const;

  void Sent(std::size_t bytes, Clock::time_point now);

  // Whether the terminal's answers may pace the line: not where the kernel
  // reports the queue (a socket). A speed from the host comes first.
  void SetAnswersMayPace(bool may) { answersMayPace_ = may; }
  // Something was sent that only an answer can tell has arrived, and no
  // question is out: ask one now, after it.
  bool ShouldAsk() const;
  // Whether what is about to be sent should have a question after it (sent
  // with it, in one write).
  bool AsksAfterSending() const { return AnswersApply() && !question_; }
  void Asked(Clock::time_point now);
  // A cursor report while a question is out: the answer to it.
  bool QuestionOut() const { return question_.has_value(); }
  void Answered(Clock::time_point now);
  // The line goes to a child program, which may take the answer as its own
  // input: the question out is forgotten, so a later one may be asked.
  void Abandon() { question_.reset(); }
  // How long until the question out is given up on; zero when none is out,
  // or when it has been given up on.
  std::chrono::milliseconds AnswerDueIn(Clock::time_point now) const;
  // The terminal has answered, and answers pace the line.
  bool PacedByAnswers() const;

  // An answer held back this long past what the line needed is given up on.
  static constexpr std::chrono::seconds kAnswerGrace{3};

  // How long until what was sent can have left: zero when it has. A queue
  // whose rate is not known yet (or is told in other units than bytes, as a
  // local socket's is) is looked at again after a short while.
  std::chrono::milliseconds BusyFor(Clock::time_point now);
  // How many bytes the line takes in one slice of time, to send a long
  // picture in parts; nothing: all at once (a fast or unknown line).
  std::optional<std::size_t> SliceBytes() const;

 private:
  void Observe(std::size_t queued, Clock::time_point now);
  bool AnswersApply() const { return answersMayPace_ && !hostRate_; }

  std::function<std::size_t()> queued_;
  std::optional<double> hostRate_;     // bytes a second, from the host's speed
  std::optional<double> learntRate_;   // bytes a second, from the queue
  Clock::time_point drainedAt_{};      // when the bytes sent leave at the host's speed
  std::size_t lastQueued_ = 0;         // the queue as last seen, and since then:
  std::size_t sentSince_ = 0;          // the bytes written
  Clock::time_point lastLook_{};

  // The terminal's answers to "where is the cursor".
  struct Question {
    Clock::time_point askedAt, dueBy;
    std::size_t bytesBefore;            // sent since the terminal last had everything
    Clock::time_point drainingSince;    // when those began to go
  };
  bool answersMayPace_ = false;
  bool answered_ = false;              // the terminal has answered
  std::optional<Question> question_;
  std::size_t unconfirmed_ = 0;        // sent, not yet known to have arrived
  Clock::time_point unconfirmedSince_{};
  std::optional<double> answerRate_;   // bytes a second, from the answers
};

}  // namespace dialdex::platform
