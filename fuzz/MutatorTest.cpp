// A failed case is kept as its recipe: the text must re-make exactly the same damage.
#include <gtest/gtest.h>

#include "FuzzCase.h"
#include "Mutator.h"
#include "SeedClips.h"

namespace {

TEST(MutatorTest, RecipeTextReMakesTheSameDamage)
{
    // Batch seed 3 with 40000-byte files, so the chosen offsets reach both ends and the middle.
    for (uint64_t index = 0; index < 500; ++index) {
        fuzz::FuzzCase original = fuzz::MakeCase(3, index);
        fuzz::ChooseMutationsFor(original, 40000);
        fuzz::FuzzCase read;
        // The appended note checks that text from '#' on is ignored.
        ASSERT_TRUE(fuzz::ParseRecipe(original.Recipe() + "  # a note", read)) << original.Recipe();
        EXPECT_EQ(read.Recipe(), original.Recipe());

        // Both copies start from the same pattern of varying bytes, so any difference in how the
        // two lists are applied shows.
        std::string first(40000, 'x'), second(40000, 'x');
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = second[i] = static_cast<char>(i * 7);
        fuzz::Apply(original.Mutations, first);
        fuzz::Apply(read.Mutations, second);
        EXPECT_EQ(first, second) << original.Recipe();
        EXPECT_FALSE(first.empty());
    }
}

TEST(MutatorTest, SameSeedSameCase)
{
    EXPECT_EQ(fuzz::MakeCase(1, 42).Recipe(), fuzz::MakeCase(1, 42).Recipe());
    // Only the batch seed differs here, and that must change the case seed.
    EXPECT_NE(fuzz::MakeCase(1, 42).Seed, fuzz::MakeCase(2, 42).Seed);
}

// A mutation's text and what it must turn "0123456789" into.
struct MutationCase {
    const char *Text;
    std::string Result;
};

// On "0123456789": offsets past the end are clamped, a file never becomes empty.
const MutationCase Mutations[] = {
    {"flip@0:0x01", "1123456789"},
    {"trunc@4", "0123"},
    {"trunc@0", "0"},
    {"cut@2+3", "0156789"},
    {"cut@0+99", std::string(1, '\0')},
    {"repeat@8+5", "0123456789" "89"},
    {"int@6:0x41424344:be", "012345ABCD"},
    {"int@8:0x41424344:le", "01234567DC"},
    {"flip@99:0xff", "0123456789"},
};

TEST(MutatorTest, EachMutationDoesWhatItsTextSays)
{
    for (const MutationCase &c : Mutations) {
        std::vector<fuzz::Mutation> mutations;
        ASSERT_TRUE(fuzz::Parse(c.Text, mutations)) << c.Text;
        std::string bytes = "0123456789";
        fuzz::Apply(mutations, bytes);
        EXPECT_EQ(bytes, c.Result) << c.Text;
    }
}

// Refused for an unknown seed clip, an unknown mutation kind and a case number stoull cannot read;
// the last line shows the rest of each line was valid.
TEST(MutatorTest, MalformedRecipesAreRefused)
{
    fuzz::FuzzCase c;
    EXPECT_FALSE(fuzz::ParseRecipe("seed=nosuch.avi case=1 video=0 audio=0 mutations=trunc@4", c));
    EXPECT_FALSE(fuzz::ParseRecipe("seed=tone.wav case=1 video=0 audio=0 mutations=smash@4", c));
    EXPECT_FALSE(fuzz::ParseRecipe("seed=tone.wav case=x video=0 audio=0 mutations=trunc@4", c));
    EXPECT_TRUE(fuzz::ParseRecipe("seed=tone.wav case=1 video=0 audio=0 mutations=trunc@4", c));
}

} // namespace
