/*
 * Resets the two option records to their defaults and converts between text and typed option
 * values. SplitOptionText cuts a name=value text into pairs, one per line, using TakeLine.
 * ReadFrameSize and ReadFrameRate parse sizes and rates through ReadCount, which accepts only
 * whole numbers of zero or more. FrameSizeText and FrameRateText write the values back in the form
 * those readers accept. A reader leaves its output untouched when it returns false.
 */
#include "TaskOptions.h"

#include <charconv>
#include <numeric>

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
    // Two characters are skipped only for a CR directly followed by LF, so "a\r\nb" gives the
    // lines "a" and "b", while "a\n\nb" gives "a", an empty line, then "b".
    std::size_t skip = (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ? 2 : 1;
    Text.remove_prefix(end + skip);
    return line;
}

} // namespace

std::vector<TOptionPair> SplitOptionText(std::string_view Text)
{
    std::vector<TOptionPair> pairs;
    // Trimming the whole text first drops trailing line ends, so "a=1\n" yields one pair and no
    // empty last name.
    Text = options::TrimBlanks(Text);
    while (!Text.empty()) {
        std::string_view line = TakeLine(Text);
        // The split is at the first '=', so "a=b=c" has the name "a" and the value "b=c".
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            pairs.emplace_back(std::string(line), std::string());
        else
            pairs.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return pairs;
}

namespace {

// A whole number of Text without sign, blanks around it allowed; false when it is not
// one or does not fit.
bool ReadCount(std::string_view Text, int64_t &Value)
{
    Text = options::TrimBlanks(Text);
    auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // from_chars takes a leading '-' but not '+', so "+5" fails and "-5" is refused by the sign
    // test.
    return !Text.empty() && error == std::errc() && end == Text.data() + Text.size() && Value >= 0;
}

bool FitsInt32(int64_t Value)
{
    return Value >= 0 && Value <= INT32_MAX;
}

} // namespace

bool ReadFrameSize(std::string_view Text, TFrameSize &Size)
{
    // Only a lower-case 'x' separates the two numbers.
    std::size_t x = Text.find('x');
    int64_t width = 0, height = 0;
    if (x == std::string_view::npos || !ReadCount(Text.substr(0, x), width) ||
        !ReadCount(Text.substr(x + 1), height) || width <= 0 || height <= 0 || !FitsInt32(width) ||
        !FitsInt32(height))
        return false;
    Size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return true;
}

bool ReadFrameRate(std::string_view Text, TFrameRate &Rate)
{
    Text = options::TrimBlanks(Text);
    int64_t num = 0, den = 1;
    if (std::size_t slash = Text.find('/'); slash != std::string_view::npos) {
        if (!ReadCount(Text.substr(0, slash), num) || !ReadCount(Text.substr(slash + 1), den))
            return false;
    } else {
        // The decimal's digits over the power of ten of its fraction: exact, so that
        // "29.97" is 2997/100 as the libraries' own reading of it is.
        std::size_t point = Text.find('.');
        std::string_view whole = Text.substr(0, point);
        std::string_view fraction = point == std::string_view::npos ? std::string_view() : Text.substr(point + 1);
        // At most six fraction digits keep den at or below 10^6; "25." and ".5" are refused.
        if (whole.empty() || fraction.size() > 6 || (point != std::string_view::npos && fraction.empty()))
            return false;
        int64_t wholePart = 0, fractionPart = 0;
        // Comparing each part with its trimmed form refuses blanks inside the number, such as "29
        // .97".
        if (!ReadCount(whole, wholePart) || whole != options::TrimBlanks(whole) ||
            (!fraction.empty() && (!ReadCount(fraction, fractionPart) || fraction != options::TrimBlanks(fraction))))
            return false;
        for (std::size_t i = 0; i < fraction.size(); ++i)
            den *= 10;
        if (wholePart > INT32_MAX)
            return false;
        // The whole-part limit and den at most 10^6 keep this product within int64. For "25.50"
        // this gives 2550/100, which the gcd step below reduces to 51/2.
        num = wholePart * den + fractionPart;
    }
    if (num <= 0 || den <= 0)
        return false;
    int64_t common = std::gcd(num, den);
    num /= common;
    den /= common;
    if (!FitsInt32(num) || !FitsInt32(den))
        return false;
    Rate = {static_cast<int32_t>(num), static_cast<int32_t>(den)};
    return true;
}

std::string FrameSizeText(const TFrameSize &Size)
{
    if (!Size.IsSet())
        return std::string();
    return std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
}

std::string FrameRateText(const TFrameRate &Rate)
{
    if (!Rate.IsSet())
        return std::string();
    // A whole rate is written without "/1", and ReadFrameRate reads it back as the same value.
    if (Rate.Den == 1)
        return std::to_string(Rate.Num);
    return std::to_string(Rate.Num) + "/" + std::to_string(Rate.Den);
}
