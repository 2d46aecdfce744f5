#include "platform/terminal/line_pace.h"

#include <algorithm>
#include <cmath>

namespace dialdex::platform {
namespace {

constexpr double kBitsPerByte = 10;  // a start bit, eight data bits, a stop bit
constexpr long kSlowestBps = 300, kFastestBps = 100'000'000;
// A part of a long picture is what the line takes in this long: short enough
// that the keys typed meanwhile soon show, long enough to be worth a write.
constexpr double kSliceSeconds = 0.25;
constexpr std::size_t kSmallestSlice = 64;
// A queue whose rate is not known yet is looked at this often; a rate is
// learnt only over a time long enough to measure.
constexpr auto kQueueLook = std::chrono::milliseconds(10);
constexpr auto kShortestSample = std::chrono::milliseconds(20);
// An answer teaches the rate only when enough went before its question for
// the line's pace, not its round trip, to set when it came.
constexpr std::size_t kSmallestAnswerSample = 64;
// Until an answer has taught the rate, what went before a question is given
// the time it takes at 2400 bps, and twice the time at the rate learnt.
constexpr double kGuessedBytesPerSecond = 240;
constexpr double kDrainMargin = 2;

std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

}  // namespace

void LinePace::SetBitsPerSecond(long bps) {
  if (bps <= 0 || bps > kFastestBps) {
    hostRate_.reset();
    return;
  }
  hostRate_ = static_cast<double>(std::max(bps, kSlowestBps)) / kBitsPerByte;
}

std::optional<double> LinePace::BytesPerSecond() const {
  if (hostRate_) return hostRate_;
  if (learntRate_) return learntRate_;
  return AnswersApply() ? answerRate_ : std::nullopt;
}

void LinePace::Sent(std::size_t bytes, Clock::time_point now) {
  if (hostRate_) drainedAt_ = std::max(drainedAt_, now) + Millis(static_cast<double>(bytes) / *hostRate_);
  sentSince_ += bytes;
  if (unconfirmed_ == 0) unconfirmedSince_ = now;
  unconfirmed_ += bytes;
}

bool LinePace::ShouldAsk() const { return AnswersApply() && !question_ && unconfirmed_ > 0; }

void LinePace::Asked(Clock::time_point now) {
  const Clock::time_point since = unconfirmed_ > 0 ? unconfirmedSince_ : now;
  const double rate = answerRate_.value_or(kGuessedBytesPerSecond);
  const double margin = answerRate_ ? kDrainMargin : 1;
  const Clock::time_point drained = since + Millis(margin * static_cast<double>(unconfirmed_) / rate);
  question_ = Question{now, std::max(drained, now) + kAnswerGrace, unconfirmed_, since};
  unconfirmed_ = 0;
}

void LinePace::Answered(Clock::time_point now) {
  if (!question_) return;
  if (question_->bytesBefore >= kSmallestAnswerSample) {
    const double seconds = std::max(1e-4, std::chrono::duration<double>(now - question_->drainingSince).count());
    // Each answer can only come later than the line's pace allows, so the
    // best one seen is nearest to it.
    answerRate_ = std::max(answerRate_.value_or(0), static_cast<double>(question_->bytesBefore) / seconds);
  }
  question_.reset();
  answered_ = true;
  // What was sent after the question begins to arrive only now.
  if (unconfirmed_ > 0) unconfirmedSince_ = std::max(unconfirmedSince_, now);
}

std::chrono::milliseconds LinePace::AnswerDueIn(Clock::time_point now) const {
  if (!question_ || now >= question_->dueBy) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(question_->dueBy - now);
}

bool LinePace::PacedByAnswers() const { return AnswersApply() && answered_; }

// Over a time the queue never ran dry, what left is the line's rate.
void LinePace::Observe(std::size_t queued, Clock::time_point now) {
  const auto span = now - lastLook_;
  if (lastQueued_ > 0 && queued > 0 && span >= kShortestSample) {
    const std::size_t before = lastQueued_ + sentSince_;
    if (before > queued) {
      const double rate = static_cast<double>(before - queued) / std::chrono::duration<double>(span).count();
      learntRate_ = learntRate_ ? (*learntRate_ + rate) / 2 : rate;
    }
  }
  if (queued == 0 || lastQueued_ == 0 || span >= kShortestSample) {
    lastQueued_ = queued;
    sentSince_ = 0;
    lastLook_ = now;
  }
}

std::chrono::milliseconds LinePace::BusyFor(Clock::time_point now) {
  const std::size_t queued = queued_();
  Observe(queued, now);
  std::chrono::milliseconds busy{0};
  if (hostRate_ && drainedAt_ > now) busy = std::chrono::ceil<std::chrono::milliseconds>(drainedAt_ - now);
  // While the terminal has not answered, what went before the question may
  // still be on its way.
  if (PacedByAnswers()) busy = std::max(busy, AnswerDueIn(now));
  if (queued > 0) {
    // Only a rate learnt from the queue is in the queue's own units.
    busy = std::max(busy, learntRate_ && !hostRate_
                              ? std::max(std::chrono::milliseconds(1), Millis(static_cast<double>(queued) / *learntRate_))
                              : kQueueLook);
  }
  return busy;
}

std::optional<std::size_t> LinePace::SliceBytes() const {
  const auto rate = BytesPerSecond();
  if (!rate) return std::nullopt;
  return std::max(kSmallestSlice, static_cast<std::size_t>(*rate * kSliceSeconds));
}

}  // namespace dialdex::platform
