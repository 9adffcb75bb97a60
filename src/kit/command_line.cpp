/*
 * Turns titlekit's words into one run of check, fix, export or preview and gives back an exit
 * status. A table says what each command takes; a parser makes files and options of the words, or
 * a usage error or a call for help; files left out get default names, and the command's report is
 * then said to the user. The words are parsed in full before a command starts, so a usage error
 * stops it before it touches a file. In a window of its own the program may instead show help or
 * fix a dropped picture, and it waits for Enter before it ends.
 */
#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "kit/commands.h"
#include "kit/help_texts.h"
#include "kit/kit.h"
#include "kit/kit_console.h"
#include "kit/kit_defaults.h"
#include "kit/report_words.h"
#include "util/file_system.h"
#include "util/process.h"

namespace titleimport {

namespace {

// --- The words of a command, parsed ---

// The options a command takes.
struct Takes {
    // All flags start out false, so a row of the table names just what its command takes. An
    // option whose flag is false ends up as an unknown option.
    bool force = false;
    bool keep_numbers = false;
    bool screen_fit = false;  // --fit, --fill, --stretch, --keep-size
    bool in_place = false;
    bool dither = false;  // --dither, --strength
    bool pixel = false;
    bool adjustments = false;  // --brightness, --contrast, --saturation, --gamma
    bool focus = false;
    bool frame = false;
    bool as_stored = false;
};

// The rows also serve "help NAME" and the test that tells a command from a dropped picture. A new
// command needs a row here, a case in run_parsed and its name in the messages of run_words, which
// spell the commands out.
struct CommandEntry {
    KitCommand command;
    std::string_view name;
    HelpTopic help;
    std::size_t most_files;
    std::size_t fewest_files;
    Takes takes;
};

// fix must have at least one file, because run_parsed reads its first file without a test. The
// other commands can run with none, as each file they use has a default name.
constexpr CommandEntry commands[] = {
    {.command = KitCommand::check,
     .name = "check",
     .help = HelpTopic::check,
     .most_files = 1,
     .fewest_files = 0,
     .takes = {.adjustments = true, .focus = true, .frame = true, .as_stored = true}},
    {.command = KitCommand::fix,
     .name = "fix",
     .help = HelpTopic::fix,
     .most_files = 2,
     .fewest_files = 1,
     .takes = {.force = true,
               .keep_numbers = true,
               .screen_fit = true,
               .in_place = true,
               .dither = true,
               .adjustments = true,
               .focus = true,
               .frame = true,
               .as_stored = true}},
    {.command = KitCommand::export_title,
     .name = "export",
     .help = HelpTopic::export_title,
     .most_files = 2,
     .fewest_files = 0,
     .takes = {.force = true}},
    {.command = KitCommand::preview,
     .name = "preview",
     .help = HelpTopic::preview,
     .most_files = 2,
     .fewest_files = 0,
     .takes = {.force = true,
               .keep_numbers = true,
               .screen_fit = true,
               .dither = true,
               .pixel = true,
               .adjustments = true,
               .focus = true,
               .frame = true,
               .as_stored = true}},
};

// A command's words as the command line gives them: its files, as named, and its options, each
// put straight where its request takes it.
struct CommandWords {
    // In the order given: the first is what the command reads, the second what it writes.
    std::vector<std::string> files;
    bool force = false;
    bool in_place = false;
    TitleOptions title;
    int pixel_width = default_pixel_width;
    int pixel_height = default_pixel_height;
};

// Words that are not understood: the problem, said with the command's help to try.
struct UsageError {
    std::string problem;
};
// Words that ask for the help, which is all that is done.
struct HelpAsked {};

using Parsed = std::variant<CommandWords, UsageError, HelpAsked>;

// A whole number from `lowest` to `highest`, all of `text`, of at most `digits` digits.
std::optional<int> whole_number(std::string_view text, int lowest, int highest,
                                std::size_t digits = 3) {
    // The limit on digits is tested before the sum is built, so the value cannot overflow. Leading
    // zeros count as digits: with a limit of 3, "007" is 7 and "0100" is refused.
    if (text.empty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// A whole number from -100 to 100, all of `text`, with or without its sign.
std::optional<int> signed_percent(std::string_view text) {
    // Only one sign is taken off, so "-30" gives -30, while "--30" and a bare "-" are refused by
    // whole_number.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        const std::optional<int> size = whole_number(text.substr(1), 0, 100);
        if (!size) return std::nullopt;
        return text[0] == '-' ? -*size : *size;
    }
    return whole_number(text, 0, 100);
}

// A gamma from 0.1 to 10 with at most two decimals ("2.2", "0.45", "1"), in hundredths.
std::optional<int> gamma_hundredths(std::string_view text) {
    // Without a point, find gives npos and substr(0, npos) is the whole text, so "2" has no
    // decimals.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && decimals.empty()) return std::nullopt;
    // A point must have digits after it, so "2." is refused, while ".45" passes with its units
    // taken as 0.
    if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)) {
        return std::nullopt;
    }
    const std::optional<int> units = whole.empty() ? 0 : whole_number(whole, 0, 10);
    const std::optional<int> parts = decimals.empty() ? 0 : whole_number(decimals, 0, 99);
    if (!units || !parts) return std::nullopt;
    // A single decimal stands for tenths: "2.2" gives 200 + 20 = 220, and "2.25" gives 225. The
    // limits are tested on the sum, because "10.5" passes both part checks and is still too large
    // at 1050.
    const int value = *units * 100 + (decimals.size() == 1 ? *parts * 10 : *parts);
    if (value < Adjustments::lowest_gamma_hundredths ||
        value > Adjustments::highest_gamma_hundredths) {
        return std::nullopt;
    }
    return value;
}

// A percent of the picture from 0 to 100 with at most one decimal ("30", "30.5"), in tenths.
std::optional<int> percent_tenths(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimal =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && decimal.empty()) return std::nullopt;
    // Exactly one digit must follow a point, so "30." and "30.55" are both refused.
    if (point != std::string_view::npos && decimal.size() != 1) return std::nullopt;
    const std::optional<int> units = whole.empty() ? 0 : whole_number(whole, 0, 100);
    const std::optional<int> tenth = decimal.empty() ? 0 : whole_number(decimal, 0, 9);
    // "30.5" gives 305. The sum is tested too, because "100.5" has units and a tenth that are each
    // in range.
    if (!units || !tenth || *units * 10 + *tenth > ScreenFocus::most) return std::nullopt;
    return *units * 10 + *tenth;
}

// Each option is paired with the field it sets, so that take_percent can serve all three.
constexpr std::pair<std::string_view, int Adjustments::*> percent_options[] = {
    {"--brightness", &Adjustments::brightness},
    {"--contrast", &Adjustments::contrast},
    {"--saturation", &Adjustments::saturation},
};

// The whole word must equal the option, so these take no value after a '='.
constexpr std::pair<std::string_view, ScreenFit> screen_fits[] = {
    {"--fit", ScreenFit::fit},
    {"--fill", ScreenFit::fill},
    {"--stretch", ScreenFit::stretch},
    {"--keep-size", ScreenFit::keep_size},
};

// The words after the command's name, one by one.
class WordParser {
  public:
    // The command and the words are held by reference and must outlive the parser. The name is
    // copied into a string so that messages can be put together with +.
    WordParser(const CommandEntry& command, const std::vector<std::string>& words)
        : command_(command), name_(command.name), words_(words) {}

    Parsed parse() {
        // takes_value moves at_ on as well when an option's value is a word of its own, so one
        // turn of the loop can use up two words.
        for (at_ = 0; at_ < words_.size(); ++at_) {
            if (std::optional<Parsed> stop = take_word()) return std::move(*stop);
        }
        return check_files();
    }

  private:
    // Takes the word at `at_` (and its value); a result stops the parse.
    std::optional<Parsed> take_word() {
        const std::string& word = words_[at_];
        const Takes& takes = command_.takes;
        // takes_value comes last in each of these conditions because it has side effects: on a
        // match it may move at_ on and replace value_. Once "--" has been seen, or if the command
        // does not take the option, it is not called, and the word goes on to the tests below.
        if (!options_ended_ && takes.dither && takes_value("--dither")) return take_dither();
        if (!options_ended_ && takes.dither && takes_value("--strength")) return take_strength();
        if (!options_ended_ && takes.adjustments) {
            for (const auto& [option, field] : percent_options) {
                if (takes_value(option)) return take_percent(option, field);
            }
            if (takes_value("--gamma")) return take_gamma();
        }
        if (!options_ended_ && takes.focus && takes_value("--focus")) return take_focus();
        if (!options_ended_ && takes.pixel && takes_value("--pixel")) return take_pixel();
        if (!options_ended_ && takes.frame && takes_value("--frame")) return take_frame();
        // A lone "-" and an empty word count as file names here; check_files refuses the empty one
        // later.
        if (options_ended_ || word.size() < 2 || word[0] != '-') {
            parsed_.files.push_back(word);
        } else if (word == "--") {
            // All later words are file names, which lets a name that begins with '-' be given.
            options_ended_ = true;
        } else if (word == "-h" || word == "--help") {
            // Words are taken in order and the first stop wins, so "fix --help --bogus" shows the
            // help and "fix --bogus --help" is an error.
            return HelpAsked{};
        } else if (word == "--force" && takes.force) {
            parsed_.force = true;
        } else if (word == "--keep-numbers" && takes.keep_numbers) {
            parsed_.title.keep_numbers = true;
        } else if (const auto* fit = std::find_if(std::begin(screen_fits), std::end(screen_fits),
                                                  [&](const auto& f) { return word == f.first; });
                   fit != std::end(screen_fits) && takes.screen_fit) {
            // The same option twice is let through; two different ones are refused, with both
            // named in the message.
            if (!screen_fit_option_.empty() && screen_fit_option_ != word) {
                return UsageError{name_ + ": " + screen_fit_option_ + " and " + word +
                                  " cannot go together; choose one of --fit, --fill, --stretch "
                                  "and --keep-size"};
            }
            screen_fit_option_ = word;
            parsed_.title.screen_fit = fit->second;
        } else if (word == "--in-place" && takes.in_place) {
            parsed_.in_place = true;
        } else if (word == "--as-stored" && takes.as_stored) {
            parsed_.title.upright = false;
        } else {
            // An option of another command ends here too, such as --force given to check.
            return UsageError{name_ + ": unknown option '" + word + "'"};
        }
        return std::nullopt;
    }

    // An option's value: the word after it, or after its '='.
    bool takes_value(std::string_view option) {
        // Takes "--gamma 2.2" and "--gamma=2.2" alike. True means that the word is this option,
        // not that a value was found: as the last word, "--gamma" returns true with has_value_
        // false, and the take_ method then says what is missing.
        const std::string& word = words_[at_];
        has_value_ = false;
        if (word == option) {
            // The next word is taken whatever it looks like. That lets "--brightness -20" work,
            // and it makes "--dither --force" an error that quotes '--force' as the value.
            if (at_ + 1 < words_.size()) {
                value_ = words_[++at_];
                has_value_ = true;
            }
            return true;
        }
        // The '=' must follow the option's name directly, so a longer word that merely begins with
        // the name does not match. "--gamma=" matches with an empty value, which the take_ method
        // refuses.
        if (word.size() > option.size() && word.compare(0, option.size(), option) == 0 &&
            word[option.size()] == '=') {
            value_ = word.substr(option.size() + 1);
            has_value_ = true;
            return true;
        }
        return false;
    }

    // Adds the refused value to a message, or nothing when the option had none.
    std::string not_value() const { return has_value_ ? ", not '" + value_ + "'" : ""; }

    std::optional<Parsed> take_dither() {
        const std::optional<DitherMode> mode = parse_dither_mode(value_);
        // has_value_ has to be tested along with the parsed result, here and in the other take_
        // methods, because value_ keeps the text of an earlier option. In "--brightness 20
        // --contrast" it still holds "20" when --contrast is looked at.
        if (!has_value_ || !mode) {
            return UsageError{name_ + ": --dither takes auto, none, diffusion, pattern or search" +
                              not_value()};
        }
        parsed_.title.dither = *mode;
        return std::nullopt;
    }

    std::optional<Parsed> take_strength() {
        const std::optional<int> percent = whole_number(value_, 0, 100);
        if (!has_value_ || !percent) {
            return UsageError{name_ + ": --strength takes a whole number from 0 to 100" +
                              not_value()};
        }
        // Given more than once, the last value stands, as for the other options with a value.
        parsed_.title.strength = *percent;
        return std::nullopt;
    }

    std::optional<Parsed> take_percent(std::string_view option, int Adjustments::*field) {
        const std::optional<int> amount = signed_percent(value_);
        if (!has_value_ || !amount) {
            return UsageError{name_ + ": " + std::string(option) +
                              " takes a whole number from -100 to 100" + not_value()};
        }
        parsed_.title.adjustments.*field = *amount;
        return std::nullopt;
    }

    std::optional<Parsed> take_gamma() {
        const std::optional<int> hundredths = gamma_hundredths(value_);
        if (!has_value_ || !hundredths) {
            return UsageError{name_ +
                              ": --gamma takes a number from 0.1 to 10, with at most two "
                              "decimals" +
                              not_value()};
        }
        parsed_.title.adjustments.gamma_hundredths = *hundredths;
        return std::nullopt;
    }

    std::optional<Parsed> take_pixel() {
        // The value is split at the first 'x': "4x3" gives 4 and 3, while "4x3x2" leaves "3x2" as
        // the height, which is refused for its letter.
        const std::size_t by = value_.find('x');
        const std::optional<int> w =
            by == std::string::npos ? std::nullopt
                                    : whole_number(value_.substr(0, by), 1, largest_pixel_side);
        const std::optional<int> h =
            by == std::string::npos ? std::nullopt
                                    : whole_number(value_.substr(by + 1), 1, largest_pixel_side);
        if (!has_value_ || !w || !h) {
            return UsageError{name_ + ": --pixel takes WxH, each a whole number from 1 to " +
                              std::to_string(largest_pixel_side) + " (" +
                              std::to_string(default_pixel_width) + "x" +
                              std::to_string(default_pixel_height) +
                              " is the game's screen, 1x1 the bare pixels)" + not_value()};
        }
        parsed_.pixel_width = *w;
        parsed_.pixel_height = *h;
        return std::nullopt;
    }

    std::optional<Parsed> take_focus() {
        // "50,30.5" becomes 500 across and 305 down. A second comma lands in the part for down and
        // is refused there.
        const std::size_t comma = value_.find(',');
        const std::optional<int> across =
            comma == std::string::npos ? std::nullopt : percent_tenths(value_.substr(0, comma));
        const std::optional<int> down =
            comma == std::string::npos ? std::nullopt : percent_tenths(value_.substr(comma + 1));
        if (!has_value_ || !across || !down) {
            return UsageError{name_ +
                              ": --focus takes X,Y, each a percent of the picture from 0 to 100 "
                              "with at most one decimal (50,50 is the middle)" +
                              not_value()};
        }
        parsed_.title.focus = {*across, *down};
        return std::nullopt;
    }

    std::optional<Parsed> take_frame() {
        // Five digits are allowed here, since the usual limit of 3 would stop at frame 999.
        const std::optional<int> number = whole_number(value_, 1, 99999, 5);
        if (!has_value_ || !number) {
            return UsageError{name_ + ": --frame takes a frame's number, 1 for the first" +
                              not_value()};
        }
        // The user counts frames from 1 and the requests from 0, so "--frame 1" is the same as
        // giving no frame to check, which looks for a frame above 0.
        parsed_.title.frame = *number - 1;
        return std::nullopt;
    }

    // Holds the rules that need all the words at once, since options and files may come in any
    // order. The first rule broken is the one said.
    Parsed check_files() {
        const std::vector<std::string>& files = parsed_.files;
        // An empty word (a script's unset variable) names no file.
        if (std::find(files.begin(), files.end(), std::string()) != files.end()) {
            return UsageError{name_ + ": a file name is empty"};
        }
        if (files.size() > command_.most_files) {
            return UsageError{name_ + ": too many file names (it takes at most " +
                              std::to_string(command_.most_files) + ")"};
        }
        // The one file is both input and output here. --force is refused beside it because
        // run_parsed turns force on by itself for --in-place.
        if (parsed_.in_place && (files.size() != 1 || parsed_.force)) {
            return UsageError{name_ + ": --in-place takes one FILE, which it replaces"};
        }
        // Goes by the amounts and not by the options given, so adjustments that change nothing may
        // stand beside --keep-numbers.
        if (parsed_.title.keep_numbers && !parsed_.title.adjustments.identity()) {
            return UsageError{name_ +
                              ": --keep-numbers keeps the colour numbers, and --brightness, "
                              "--contrast, --saturation and --gamma change colours; choose one"};
        }
        // Comes after the rule for --in-place, so "fix --in-place" without a file gets that
        // message instead of this one.
        if (files.size() < command_.fewest_files) {
            return UsageError{name_ + ": which picture? Name the INPUT file"};
        }
        // Moves the result out, so a parser is good for one parse.
        return std::move(parsed_);
    }

    const CommandEntry& command_;
    const std::string name_;
    const std::vector<std::string>& words_;
    std::size_t at_ = 0;
    bool options_ended_ = false;
    // Means something only while has_value_ is true.
    std::string value_;
    bool has_value_ = false;
    // The screen fit option as it was given, empty until there is one; kept for the message when a
    // second one differs.
    std::string screen_fit_option_;
    CommandWords parsed_;
};

int usage_error(const Kit& kit, std::string_view problem, std::string_view help_command) {
    complain(kit, problem);
    // With "fix" this reads "Try 'titlekit fix --help'."; with an empty name the extra space is
    // left out as well.
    console_write_error(kit.console, "Try 'titlekit " + std::string(help_command) +
                                         (help_command.empty() ? "" : " ") + "--help'.\n");
    return kit_usage_error;
}

// --- The default names ---

// The files a command names, those it leaves out taken as the files the import would take for
// them, in any case. A name in other case is said; several are refused (nullopt) once said.
class DefaultNames {
  public:
    DefaultNames(const Kit& kit, const std::vector<std::string>& files)
        : kit_(kit), files_(files) {}

    std::string file(std::size_t index, std::string_view fallback) {
        // A file the user named is used as it stands, without a look at the folder.
        if (index < files_.size()) return files_[index];
        const NameInAnyCase found = find_name_in_any_case(kit_.folder, fallback);
        // Said once per run, even when both of a command's names are in doubt. The call still
        // returns a name then, so the caller must ask ambiguous() after its last call to file and
        // before it uses any of the names.
        if (!found.ambiguous.empty() && !ambiguous_) {
            std::string names;
            for (const std::string& one : found.ambiguous) {
                names += (names.empty() ? "" : ", ") + one;
            }
            complain(kit_, std::string(fallback) +
                               " is not here, but several files have its name in other case: " +
                               names + "; name the one to use");
            ambiguous_ = true;
        }
        if (found.other_case) {
            complain(kit_, found.name + ": taken as " + std::string(fallback) +
                               ", the same name in other case");
        }
        return found.name;
    }

    bool ambiguous() const { return ambiguous_; }

  private:
    const Kit& kit_;
    const std::vector<std::string>& files_;
    bool ambiguous_ = false;
};

// --- The commands, run ---

std::optional<CommandResult> run_parsed(const Kit& kit, KitCommand command,
                                        const CommandWords& words) {
    // Each case settles its names first and starts its command only if none was ambiguous. nullopt
    // means that the user has been told already.
    DefaultNames names(kit, words.files);
    switch (command) {
        case KitCommand::check: {
            const std::string file = names.file(0, default_bitmap_name);
            if (names.ambiguous()) return std::nullopt;
            return run_check(kit, {.file = file,
                                   .adjustments = words.title.adjustments,
                                   .frame = words.title.frame,
                                   .focus = words.title.focus,
                                   .upright = words.title.upright});
        }
        case KitCommand::fix: {
            // check_files has made sure of this file, as fix's fewest_files is 1.
            const std::string& input = words.files[0];
            // In place, no default name is looked up, so other files in the folder cannot make the
            // run ambiguous.
            const std::string output = words.in_place ? input : names.file(1, default_bitmap_name);
            if (names.ambiguous()) return std::nullopt;
            return run_fix(kit, {.input = input,
                                 .output = output,
                                 .force = words.force || words.in_place,
                                 .in_place = words.in_place,
                                 .title = words.title});
        }
        case KitCommand::preview: {
            const std::string input = names.file(0, default_bitmap_name);
            const std::string output = names.file(1, default_preview_name);
            if (names.ambiguous()) return std::nullopt;
            return run_preview(kit, {.input = input,
                                     .output = output,
                                     .force = words.force,
                                     .pixel_width = words.pixel_width,
                                     .pixel_height = words.pixel_height,
                                     .title = words.title});
        }
        case KitCommand::export_title: {
            const std::string archive = names.file(0, default_archive_name);
            const std::string output = names.file(1, default_bitmap_name);
            if (names.ambiguous()) return std::nullopt;
            return run_export(kit, {.archive = archive, .output = output, .force = words.force});
        }
    }
    // Each case above returns, so this is left for a KitCommand value that none of them names.
    return std::nullopt;
}

// The file a command reads, for a word on what stopped it.
std::string input_of(const CommandEntry& command, const CommandWords& words) {
    if (!words.files.empty()) return words.files[0];
    // This is the plain default name, even where DefaultNames had found the file in other case;
    // that name is gone once the exception has left run_parsed.
    return std::string(command.command == KitCommand::export_title ? default_archive_name
                                                                   : default_bitmap_name);
}

TitlekitRun run_command(const Kit& kit, const CommandEntry& command,
                        const std::vector<std::string>& words) {
    // The parser can be a temporary because Parsed owns its strings.
    Parsed parsed = WordParser(command, words).parse();
    if (std::holds_alternative<HelpAsked>(parsed)) {
        console_write(kit.console, help_text(command.help));
        return {kit_success, std::nullopt};
    }
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
        return {usage_error(kit, error->problem, command.name), std::nullopt};
    }
    const CommandWords& given = std::get<CommandWords>(parsed);
    std::optional<CommandResult> result;
    // Caught here and not just in run_titlekit_reporting, so that running out of memory still
    // gives a report with the command and its input, said like any other refusal.
    try {
        result = run_parsed(kit, command.command, given);
    } catch (const std::bad_alloc&) {
        // Every reader's memory is bounded by what its file holds, but the system may have less.
        result.emplace();
        result->status = kit_failure;
        result->report.command = command.command;
        result->report.input = input_of(command, given);
        result->report.refuse(RefusalStage::making, Refusal{RefusalCode::out_of_memory});
    }
    // DefaultNames has already said why, so the run fails without a report.
    if (!result) return {kit_failure, std::nullopt};
    // Must come before the next line, which moves the report away.
    say(kit, result->report);
    return {result->status, std::move(result->report)};
}

// The bare word "help" counts only as the first word; after a command's name it is a file called
// help.
bool asks_for_help(const std::string& word) {
    return word == "-h" || word == "--help" || word == "help";
}

TitlekitRun run_words(const Kit& kit, const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {usage_error(kit, "which command? check, fix, export or preview", ""), std::nullopt};
    }
    const std::string& first = arguments[0];
    if (asks_for_help(first)) {
        // "help fix" shows fix's help and ignores later words. "--help fix" shows the main help,
        // as only the bare word looks for a topic.
        if (first == "help" && arguments.size() > 1) {
            for (const CommandEntry& command : commands) {
                if (arguments[1] == command.name) {
                    console_write(kit.console, help_text(command.help));
                    return {kit_success, std::nullopt};
                }
            }
            return {usage_error(kit, "no command '" + arguments[1] + "'", ""), std::nullopt};
        }
        console_write(kit.console, help_text(HelpTopic::main));
        return {kit_success, std::nullopt};
    }
    // TITLEKIT_VERSION has to be a string literal, since it is joined to its neighbours as the
    // code is compiled.
    if (first == "--version") {
        // The build gives the project's version.
        console_write(kit.console, "titlekit " TITLEKIT_VERSION "\n");
        return {kit_success, std::nullopt};
    }
    for (const CommandEntry& command : commands) {
        if (first == command.name) {
            // Passes on the words after the command's name. The vector made here lives until
            // run_command returns, which the parser's reference to it relies on.
            return run_command(kit, command, {arguments.begin() + 1, arguments.end()});
        }
    }
    // A lone "-" is not an option here and goes on to be told as an unknown command.
    if (first.size() > 1 && first[0] == '-') {
        return {usage_error(kit, "unknown option '" + first + "'", ""), std::nullopt};
    }
    return {
        usage_error(
            kit, "no command '" + first + "'; the commands are check, fix, export and preview", ""),
        std::nullopt};
}

// Decides whether the first word in a window of its own is a command line or a dropped picture. A
// mistyped command such as "chek" fails all three tests and is taken for a picture.
bool is_command_or_option(const std::string& word) {
    if (word.size() > 1 && word[0] == '-') return true;
    if (word == "help") return true;
    for (const CommandEntry& command : commands) {
        if (word == command.name) return true;
    }
    return false;
}

// A picture dropped on the program: fixed into TITLESCR.BMP beside it, asking before an old one
// is replaced.
int fix_dropped_picture(const Kit& kit, const std::vector<std::string>& pictures) {
    const std::string folder = program_folder();
    if (folder.empty()) {
        complain(kit, "cannot tell which folder titlekit is in; nothing was written");
        return kit_failure;
    }
    if (pictures.size() > 1) {
        report(kit, "Only the first picture is made into the title: " + pictures[0]);
    }
    // Uses the program's folder in place of the one in kit, since the output name below has no
    // folder of its own.
    const Kit beside{folder, kit.console};
    bool replace = false;
    if (name_exists(folder, default_bitmap_name)) {
        console_write(kit.console, std::string(default_bitmap_name) +
                                       " is there already, beside titlekit. Replace it? Type y "
                                       "and Enter to replace it, or Enter to keep it: ");
        const std::string answer = console_read_line(kit.console);
        // Only the first letter matters, so "yes" replaces the file; an empty answer keeps it.
        replace = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
        if (!replace) {
            report(kit,
                   "Kept the old " + std::string(default_bitmap_name) + "; nothing was written.");
            return kit_failure;
        }
    }
    // force is true only after a yes. If no old file was found above, it stays false.
    const CommandResult result = run_fix(beside, {.input = pictures[0],
                                                  .output = std::string(default_bitmap_name),
                                                  .force = replace,
                                                  .in_place = false,
                                                  .title = {}});
    say(beside, result.report);
    return result.status;
}

}  // namespace

// Only the window case asks for Enter, so a run from a script does not stop here to wait for a
// key.
int run_titlekit_program(const Kit& kit, const std::vector<std::string>& arguments) {
    // From a command prompt, a script or a terminal: the command line as it is.
    if (!console_window_closes_at_exit(kit.console)) return run_titlekit(kit, arguments);
    // Alone in a window of its own: double-clicked, or given pictures dropped on it. The window
    // closes when the program ends, so it waits until its words have been read.
    int status = kit_success;
    if (arguments.empty()) {
        console_write(kit.console, help_text(HelpTopic::window));
    } else if (is_command_or_option(arguments[0])) {
        status = run_titlekit(kit, arguments);
    } else {
        status = fix_dropped_picture(kit, arguments);
    }
    // Reached for success and failure alike; the line read is dropped and the status from before
    // is returned.
    console_write_prompt(kit.console, "Press Enter to close this window. ");
    console_read_line(kit.console);
    return status;
}

TitlekitRun run_titlekit_reporting(const Kit& kit, const std::vector<std::string>& arguments) {
    // Every failure a command foresees ends in its own message; these are for the rest, so that
    // nothing ends the program without a word.
    try {
        // Output can be lost at any time while the words run, so the flag is looked at once they
        // are done.
        TitlekitRun run = run_words(kit, arguments);
        // A report nobody could read is a failure, as for the standard tools.
        if (kit.console.output_lost) {
            complain(kit, "could not write the report to standard output");
            // Only success is changed, so a usage error keeps its own status.
            if (run.status == kit_success) run.status = kit_failure;
        }
        return run;
    } catch (const std::bad_alloc&) {
        // Memory that runs out inside run_parsed is dealt with in run_command; this is for the
        // rest, such as parsing or saying the report. The handler must stand before the one for
        // std::exception, which would otherwise catch bad_alloc first.
        complain(kit, "not enough memory for this picture");
    } catch (const std::exception& error) {
        complain(kit, std::string("stopped by an error: ") + error.what());
    }
    return {kit_failure, std::nullopt};
}

int run_titlekit(const Kit& kit, const std::vector<std::string>& arguments) {
    return run_titlekit_reporting(kit, arguments).status;
}

}  // namespace titleimport
