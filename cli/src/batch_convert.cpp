/*
 * Converts a folder by planning one task per input file and format, then running each task as a
 * child process. Tasks whose output exists are marked skipped before any child starts. A
 * single-threaded loop starts children, collects their output through pipes, enforces the time
 * limit and reaps them, writing each result into its task. The tasks of a file are then folded
 * into one record, and the records feed the printed summary, the exit status and the optional JSON
 * report.
 */
#include "batch_convert.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brisle/model/json.h"
#include "brisle/model/value.h"
#include "file_io.h"

// Handed to posix_spawn so that children inherit this process's environment.
extern char** environ;

namespace brisle::cli {
namespace {

namespace fs = std::filesystem;
using model::Value;
using Clock = std::chrono::steady_clock;

constexpr const char* USAGE =
    "Usage: brisle-cli convert --batch IN_DIR -o OUT_DIR --to pdf,bdtp [--jobs N] "
    "[--report REPORT.json] [--timeout SECONDS]\n";

// What one child may print before the rest is dropped: a JSON report of a
// very damaged file lists each problem once with a count, so this is ample.
constexpr std::size_t MAX_CAPTURED_BYTES = 8 * 1024 * 1024;
constexpr long DEFAULT_TIMEOUT_SECONDS = 300;

// Entries are lower case and include the dot, because they are looked up with the lowercased
// result of path::extension().
const std::set<std::string> BATCH_EXTENSIONS = {".pub", ".docx", ".html",
                                                ".htm", ".md",   ".markdown"};
const std::set<std::string> BATCH_FORMATS = {"pdf", "bdtp"};

struct BatchOptions {
  fs::path input;
  fs::path output;
  std::vector<std::string> formats;
  unsigned jobs = 1;
  std::optional<fs::path> report;
  long timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
};

// The order is from best to worst and worstOf compares the numeric values, so a new outcome must
// be inserted at its place in that ranking.
enum class Outcome { Converted, Warnings, Skipped, Refused, Failed };

// These words go into the report and are also the keys by which printSummary and
// runBatchConversion recognise an outcome, so changing one means changing it there too.
const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Converted:
      return "converted";
    case Outcome::Warnings:
      return "warnings";
    case Outcome::Skipped:
      return "skipped";
    case Outcome::Refused:
      return "refused";
    case Outcome::Failed:
      break;
  }
  return "failed";
}

// One output of one input file.
struct Task {
  std::size_t file = 0;  // index into the input list
  std::string format;
  fs::path output;
  Outcome outcome = Outcome::Converted;
  std::string reason;  // why it was refused, failed or skipped
  double seconds = 0;
  Value report;  // the child's JSON report, when it printed one
};

// A started child that has not been reaped. It holds the read ends of the child's two pipes; -1
// means that pipe has been closed. The struct has no destructor, so the loop in runTasks has to
// close them through drain.
struct Running {
  std::size_t task = 0;
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  std::string outText;
  std::string errText;
  Clock::time_point started;
  bool timedOut = false;
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli convert: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

std::string lowercase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lowercases and removes duplicates, so "PDF,pdf" gives one format and no two tasks aim at the
// same output. An empty piece, as in "pdf," or "pdf,,bdtp", is kept as an empty string, which the
// caller then rejects as an unknown format.
std::vector<std::string> splitFormats(const std::string& list) {
  std::vector<std::string> formats;
  std::size_t start = 0;
  while (start <= list.size()) {
    // The last piece has no comma: npos is cut down to the size, and start then moves past the end
    // and stops the loop.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string format = lowercase(list.substr(start, comma - start));
    if (std::find(formats.begin(), formats.end(), format) == formats.end())
      formats.push_back(std::move(format));
    start = comma + 1;
  }
  return formats;
}

// Accepts plain digits, so signs and spaces fail. The limit of nine digits keeps std::stol from
// overflowing even where long has 32 bits. The value is also stored when it is out of range, so
// callers must look at the result first.
bool parseCount(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::stol(text);
  return value >= low && value <= high;
}

// Regular files with an importable extension, below `root`, in name order;
// the output folder is left out when it lies inside the input folder.
std::vector<fs::path> collectInputs(const fs::path& root, const fs::path& output) {
  std::vector<fs::path> files;
  std::error_code failure;
  // Both sides are made canonical before comparing, so the output folder is recognised however its
  // path was spelled.
  const fs::path outputCanonical = fs::weakly_canonical(output, failure);
  fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied,
                                        failure);
  for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
    const fs::directory_entry& entry = *walk;
    // Kept apart from the walk's own error code: trouble with one entry must not end the loop,
    // which stops as soon as that other code is set.
    std::error_code entryFailure;
    if (entry.is_directory(entryFailure) &&
        fs::weakly_canonical(entry.path(), entryFailure) == outputCanonical) {
      walk.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, so links to files need the second test to be left out.
    if (!entry.is_regular_file(entryFailure) || entry.is_symlink(entryFailure)) continue;
    if (BATCH_EXTENSIONS.count(lowercase(entry.path().extension().string())))
      files.push_back(fs::relative(entry.path(), root, entryFailure));
  }
  // Directory order is unspecified; sorting makes the order of tasks, records and summary
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// OUT_DIR/<folder>/<stem>.<format>; when two inputs of one folder share a
// stem ("notes.md" and "notes.docx"), each keeps its extension in the name
// ("notes.md.pdf") so that neither replaces the other.
fs::path outputPathFor(const BatchOptions& options, const std::vector<fs::path>& files,
                       std::size_t index, const std::string& format) {
  const fs::path& file = files[index];
  const auto sharesStem = [&](const fs::path& other) {
    // The file is told from its neighbours by address, so both references must point into the same
    // vector. Case is ignored, so "Notes.md" and "notes.docx" clash even on a file system that
    // would keep them apart.
    return &other != &file && other.parent_path() == file.parent_path() &&
           lowercase(other.stem().string()) == lowercase(file.stem().string());
  };
  const bool clash = std::any_of(files.begin(), files.end(), sharesStem);
  const std::string name = (clash ? file.filename().string() : file.stem().string()) + "." + format;
  return options.output / file.parent_path() / name;
}

// Resetting to -1 also tells runTasks that this stream has ended, and makes a second call
// harmless.
void closeQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Starts `brisle-cli convert INPUT -o OUTPUT --report json` with its output
// streams on pipes; throws when the child cannot be started.
Running startChild(const fs::path& self, const fs::path& input, const fs::path& output,
                   std::size_t task) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0) throw std::runtime_error(std::strerror(errno));
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    throw std::runtime_error(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These run in the child in the order they are added: drop the read ends, put the write ends on
  // standard output and error, then close the now redundant originals.
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[1]);
  posix_spawn_file_actions_addclose(&actions, errPipe[1]);
  // argv points into these strings, so args must stay unchanged until posix_spawn has returned.
  std::vector<std::string> args = {self.string(),   "convert",  input.string(), "-o",
                                   output.string(), "--report", "json"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends at once. A pipe reports its end when no writer is left,
  // and runTasks waits for that end before it reaps the child; a later child would also inherit
  // them.
  close(outPipe[1]);
  close(errPipe[1]);
  // posix_spawn returns the error number instead of setting errno.
  if (failed != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error(std::strerror(failed));
  }
  Running running;
  running.task = task;
  running.pid = pid;
  running.out = outPipe[0];
  running.err = errPipe[0];
  running.started = Clock::now();
  return running;
}

// Reads what is ready on one pipe; closes it at its end.
void drain(int& fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    // Reading goes on after the limit is reached and the surplus is thrown away, because a child
    // facing a full pipe would block. With 10 bytes of room and 100 read, 10 are kept.
    const std::size_t room = MAX_CAPTURED_BYTES - std::min(MAX_CAPTURED_BYTES, into.size());
    into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    closeQuietly(fd);
  }
}

// The last non-empty line a refused conversion printed: the refusal itself.
std::string lastLine(const std::string& text) {
  // For "note\nRefused.\r\n" this finds the full stop at 12 and the newline before it at 4, so the
  // 8 characters from 5 are returned: "Refused."
  std::size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The child's report is the last line of its standard output that parses
// as a JSON object.
Value parseReport(const std::string& text) {
  // Walks backwards one line at a time, with `end` on the newline that closes the line being
  // looked at. Text after a final newline is empty and is passed over, and a line that starts with
  // a brace but does not parse sends the search further up. A null value is returned when no line
  // qualifies.
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = text.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string line = text.substr(from, end - from);
    if (!line.empty() && line[0] == '{') {
      try {
        Value value = model::parseJson(line);
        if (value.isObject()) return value;
      } catch (const std::exception&) {
      }
    }
    if (start == std::string::npos) break;
    end = start;
  }
  return Value();
}

void finishChild(Running& running, int status, Task& task, long timeoutSeconds) {
  task.seconds = std::chrono::duration<double>(Clock::now() - running.started).count();
  task.report = parseReport(running.outText);
  // Tested before the signal case: a child stopped for its time limit died from SIGKILL and would
  // otherwise be reported as an unexpected stop.
  if (running.timedOut) {
    task.outcome = Outcome::Failed;
    task.reason = "The conversion took longer than " + std::to_string(timeoutSeconds) +
                  " seconds and was stopped.";
  } else if (WIFSIGNALED(status)) {
    task.outcome = Outcome::Failed;
    task.reason =
        "The conversion stopped unexpectedly (signal " + std::to_string(WTERMSIG(status)) + ").";
  } else if (WEXITSTATUS(status) != 0) {
    task.outcome = Outcome::Refused;
    task.reason = lastLine(running.errText);
    if (task.reason.empty()) task.reason = "The file could not be converted.";
  } else {
    // Success with at least one entry in the report counts as a conversion with warnings.
    task.outcome = task.report["entries"].size() > 0 ? Outcome::Warnings : Outcome::Converted;
  }
}

// Runs the tasks that are not skipped, at most `jobs` at a time.
void runTasks(const BatchOptions& options, const std::vector<fs::path>& files,
              std::vector<Task>& tasks, CommandContext& context) {
  std::error_code failure;
  // On Linux this link names the running executable, so children use the same program whatever the
  // working directory or PATH.
  const fs::path self = fs::read_symlink("/proc/self/exe", failure);
  const bool terminal = isatty(STDERR_FILENO) == 1;
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < tasks.size(); ++i)
    if (tasks[i].outcome != Outcome::Skipped) pending.push_back(i);
  // Tasks are taken from the back, so reversing starts them in input order.
  std::reverse(pending.begin(), pending.end());
  const std::size_t total = pending.size();
  std::size_t done = 0;
  std::vector<Running> running;
  while (!pending.empty() || !running.empty()) {
    while (!pending.empty() && running.size() < options.jobs) {
      Task& task = tasks[pending.back()];
      const std::size_t index = pending.back();
      pending.pop_back();
      std::error_code made;
      fs::create_directories(task.output.parent_path(), made);
      try {
        running.push_back(startChild(self, options.input / files[task.file], task.output, index));
      } catch (const std::exception& error) {
        // A child that cannot be started fails its own task and counts as done; the loop continues
        // with the others.
        task.outcome = Outcome::Failed;
        task.reason = std::string("The conversion could not be started: ") + error.what();
        ++done;
      }
    }
    // Rebuilt in each round, since streams close and children come and go.
    std::vector<pollfd> fds;
    for (const Running& child : running) {
      if (child.out >= 0) fds.push_back({child.out, POLLIN, 0});
      if (child.err >= 0) fds.push_back({child.err, POLLIN, 0});
    }
    // The 100 ms limit lets the time check below run even when all children are silent. With no
    // pipe left to watch, the short sleep avoids spinning while a child that has closed its
    // streams is still exiting.
    if (!fds.empty())
      poll(fds.data(), fds.size(), 100);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const pollfd& fd : fds) {
      // A hang-up must be read as well: it is that read which returns zero and makes drain close
      // the pipe.
      if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (Running& child : running) {
        if (child.out == fd.fd)
          drain(child.out, child.outText);
        else if (child.err == fd.fd)
          drain(child.err, child.errText);
      }
    }
    const auto now = Clock::now();
    for (auto child = running.begin(); child != running.end();) {
      // The flag ensures one kill per child. The child is not removed here; it leaves through the
      // same reaping path as the others, where finishChild reads the flag.
      if (!child->timedOut && now - child->started > std::chrono::seconds(options.timeoutSeconds)) {
        kill(child->pid, SIGKILL);
        child->timedOut = true;
      }
      int status = 0;
      // The order matters. While a pipe is open, waitpid is not reached, so a child is reaped only
      // after its output is complete. A result of 0 from WNOHANG means it is still running.
      if (child->out >= 0 || child->err >= 0 || waitpid(child->pid, &status, WNOHANG) == 0) {
        ++child;
        continue;
      }
      Task& task = tasks[child->task];
      finishChild(*child, status, task, options.timeoutSeconds);
      ++done;
      // Returns to the start of the line and clears it, so progress occupies one line; nothing is
      // printed when standard error is not a terminal.
      if (terminal)
        context.err << "\r\033[K[" << done << "/" << total << "] " << files[task.file].string()
                    << " → " << task.format << ": " << outcomeName(task.outcome) << std::flush;
      child = running.erase(child);
    }
  }
  if (terminal && total > 0) context.err << "\r\033[K" << std::flush;
}

Outcome worstOf(Outcome a, Outcome b) {
  return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

// Folds the tasks of one file into its report entry: the worst outcome, the summed time and one
// record per output. Pages and entries come from the first output that has a report, so the same
// problem is not listed once per format.
Value fileRecord(const BatchOptions& options, const fs::path& file,
                 const std::vector<const Task*>& outputs) {
  Outcome outcome = Outcome::Converted;
  double seconds = 0;
  Value report;
  std::vector<Value> outputList;
  for (const Task* task : outputs) {
    outcome = worstOf(outcome, task->outcome);
    seconds += task->seconds;
    if (report.isNull() && task->report.isObject()) report = task->report;
    // Paths are relative to the output folder and times are rounded to milliseconds, so 1.23456
    // becomes 1.235.
    Value record = Value::object({{"format", task->format},
                                  {"path", fs::relative(task->output, options.output).string()},
                                  {"outcome", outcomeName(task->outcome)},
                                  {"seconds", std::round(task->seconds * 1000) / 1000}});
    if (!task->reason.empty()) record = record.with("reason", task->reason);
    outputList.push_back(std::move(record));
  }
  std::vector<Value> overflowing;
  std::vector<Value> substituted;
  for (const Value& entry : report["entries"].elements()) {
    const std::string code = entry["code"].asString();
    // rfind with position 0 is a prefix test, so longer codes that begin this way match too.
    if (code.rfind("text.overflow", 0) == 0) overflowing.push_back(entry);
    if (code.rfind("font.substituted", 0) == 0) substituted.push_back(entry["message"]);
  }
  return Value::object({{"file", file.string()},
                        {"outcome", outcomeName(outcome)},
                        {"pages", report["pages"]},
                        {"seconds", std::round(seconds * 1000) / 1000},
                        {"outputs", Value::array(std::move(outputList))},
                        {"entries", report.isObject() ? report["entries"] : Value::array()},
                        {"overflowingStories", Value::array(std::move(overflowing))},
                        {"substitutedFonts", Value::array(std::move(substituted))}});
}

// Refusals quote the file's name; the summary groups them by what they say
// of it, so the name becomes "…".
std::string withoutFileName(std::string reason, const std::string& file) {
  // The match needs the curly quotes and the full file name; a reason without them is returned
  // unchanged.
  const std::string quoted = "\u201C" + fs::path(file).filename().string() + "\u201D";
  const std::size_t at = reason.find(quoted);
  if (at != std::string::npos) reason.replace(at, quoted.size(), "\u201C\u2026\u201D");
  return reason;
}

void printSummary(CommandContext& context, const std::vector<Value>& records) {
  std::map<std::string, std::size_t> counts;
  std::map<std::string, std::vector<std::string>> reasons;  // reason → files
  for (const Value& record : records) {
    const std::string outcome = record["outcome"].asString();
    ++counts[outcome];
    if (outcome == "refused" || outcome == "failed" || outcome == "skipped")
      for (const Value& output : record["outputs"].elements())
        if (output["reason"].isString()) {
          std::vector<std::string>& files =
              reasons[withoutFileName(output["reason"].asString(), record["file"].asString())];
          // All outputs of a file are handled before the next file, so looking at the last name is
          // enough to list it once when both formats give the same reason.
          if (files.empty() || files.back() != record["file"].asString())
            files.push_back(record["file"].asString());
        }
  }
  // Indexing the map creates a zero for an outcome that did not occur, so every count can be
  // printed.
  const std::size_t converted = counts["converted"] + counts["warnings"];
  context.out << "Converted " << converted << " of " << records.size()
              << " files: " << counts["converted"] << " cleanly, " << counts["warnings"]
              << " with warnings; " << counts["refused"] << " refused, " << counts["failed"]
              << " failed, " << counts["skipped"] << " skipped.\n";
  for (const auto& [reason, files] : reasons) {
    context.out << "  " << files.size() << " × " << reason << "\n";
    // At most five names follow a reason; with seven files the list ends in "… and 2 more".
    for (std::size_t i = 0; i < files.size() && i < 5; ++i)
      context.out << "      " << files[i] << "\n";
    if (files.size() > 5) context.out << "      … and " << files.size() - 5 << " more\n";
  }
}

}  // namespace

bool isBatchConversion(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--batch") != args.end();
}

// Checks the whole command line before it creates the output folder or starts a child, so a usage
// error leaves nothing behind. Returns failure when any file was refused or failed.
int runBatchConversion(CommandContext& context) {
  BatchOptions options;
  // hardware_concurrency may return 0 when the number is unknown.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  options.jobs = cores;
  std::string formats;
  const std::vector<std::string>& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--batch" || arg == "-o" || arg == "--output" || arg == "--to" ||
                            arg == "--jobs" || arg == "--report" || arg == "--timeout";
    if (!takesValue) return usageError(context, "unknown option \"" + arg + "\" in a batch");
    if (i + 1 >= args.size()) return usageError(context, arg + " needs a value");
    // Every accepted option takes a value, so the index moves on here and the loop sees option
    // names alone.
    const std::string& value = args[++i];
    long number = 0;
    if (arg == "--batch") {
      options.input = value;
    } else if (arg == "-o" || arg == "--output") {
      options.output = value;
    } else if (arg == "--to") {
      formats = value;
    } else if (arg == "--jobs") {
      if (!parseCount(value, 1, 256, number))
        return usageError(context, "--jobs needs a number from 1 to 256");
      options.jobs = static_cast<unsigned>(number);
    } else if (arg == "--timeout") {
      if (!parseCount(value, 1, 86400, number))
        return usageError(context, "--timeout needs a number of seconds from 1");
      options.timeoutSeconds = number;
    } else {
      options.report = value;
    }
  }
  std::error_code failure;
  if (options.input.empty() || !fs::is_directory(options.input, failure))
    return usageError(context, "--batch needs a folder to convert");
  if (options.output.empty()) return usageError(context, "no output folder given (-o OUT_DIR)");
  if (formats.empty()) return usageError(context, "--to needs the formats to write (pdf,bdtp)");
  options.formats = splitFormats(formats);
  for (const std::string& format : options.formats)
    if (!BATCH_FORMATS.count(format))
      return usageError(context, "--to takes pdf and bdtp, not \"" + format + "\"");
  // Checked before converting, so a long batch does not end with a report that has nowhere to go.
  if (options.report && fs::exists(*options.report, failure))
    return usageError(context,
                      "the report \u201C" + options.report->string() + "\u201D exists already");
  fs::create_directories(options.output, failure);
  if (failure || !fs::is_directory(options.output, failure)) {
    context.err << "The output folder \u201C" << options.output.string()
                << "\u201D cannot be created.\n";
    return EXIT_FAILURE_STATUS;
  }

  const std::vector<fs::path> files = collectInputs(options.input, options.output);
  std::vector<Task> tasks;
  // Tasks are grouped by file: two files and two formats give file 0 twice, then file 1 twice.
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const std::string& format : options.formats) {
      Task task;
      task.file = i;
      task.format = format;
      task.output = outputPathFor(options, files, i, format);
      if (fs::exists(task.output, failure)) {
        task.outcome = Outcome::Skipped;
        task.reason = "The output exists already and was left as it was.";
      }
      tasks.push_back(std::move(task));
    }
  }
  runTasks(options, files, tasks, context);

  std::vector<Value> records;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::vector<const Task*> outputs;
    // The pointers stay valid because no task is added after this point.
    for (const Task& task : tasks)
      if (task.file == i) outputs.push_back(&task);
    records.push_back(fileRecord(options, files[i], outputs));
  }
  printSummary(context, records);
  // Skipped files are no problem, so repeating a finished batch succeeds. This has to be worked
  // out before the records are moved into the report below.
  bool anyProblem = false;
  for (const Value& record : records) {
    const std::string outcome = record["outcome"].asString();
    anyProblem = anyProblem || outcome == "refused" || outcome == "failed";
  }
  if (options.report) {
    const Value report = Value::object({{"input", options.input.string()},
                                        {"output", options.output.string()},
                                        {"files", Value::array(std::move(records))}});
    const std::string text = model::toJson(report) + "\n";
    writeFileAtomically(options.report->string(), model::Bytes(text.begin(), text.end()));
  }
  return anyProblem ? EXIT_FAILURE_STATUS : EXIT_OK;
}

}  // namespace brisle::cli
