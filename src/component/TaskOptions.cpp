#include "TaskOptions.h"

#include "OptionConversions.h"

void ResetInputOptions(TInputOptions &Options)
{
    Options = TInputOptions{};
}

void ResetOutputOptions(TOutputOptions &Options)
{
    // The fixed texts come back zero-filled from their default constructor.
    Options = TOutputOptions{};
}

namespace {

// Cuts the next line off Text: CR LF, CR and LF each end one line.
std::string_view TakeLine(std::string_view &Text)
{
    std::size_t end = Text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        std::string_view line = Text;
        Text = {};
        return line;
    }
    std::string_view line = Text.substr(0, end);
    std::size_t skip = (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ? 2 : 1;
    Text.remove_prefix(end + skip);
    return line;
}

} // namespace

std::vector<TOptionPair> SplitOptionText(std::string_view Text)
{
    std::vector<TOptionPair> pairs;
    Text = options::TrimBlanks(Text);
    while (!Text.empty()) {
        std::string_view line = TakeLine(Text);
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            pairs.emplace_back(std::string(line), std::string());
        else
            pairs.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return pairs;
}
