// The shuffle's deal: the deck gives every item once a round, dealing in items that come
// late at random places, and starts no round with the item the last one ended with; over
// a tree of 100 000 pictures in 5000 folders the order survives a restart, each picture
// costs no listing once the tree is known, the first picture costs one listing, and no
// folder is listed twice; each round looks at the folders again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "FakeFileSystem.h"
#include "FakeSettingsStorage.h"
#include "display/ShowOrder.h"
#include "display/Shuffle.h"
#include "settings/ShowState.h"

namespace {

using Items = std::vector<std::uint32_t>;

TEST(ShuffleDeck, EveryItemOnceARoundWithItemsDealtInAnywhereInTheRest) {
    std::vector<int> firstPlaces(10, 0);  // how often item 9, dealt in late, comes at each place
    std::vector<int> firstItems(9, 0);
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        display::ShuffleDeck deck(seed);
        deck.NewRound({0, 1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt);
        Items drawn{*deck.Draw()};
        deck.Deal(9);
        while (auto item = deck.Draw()) drawn.push_back(*item);
        ASSERT_EQ(drawn.size(), 10u);
        ASSERT_EQ(std::set<std::uint32_t>(drawn.begin(), drawn.end()).size(), 10u);
        ++firstItems[drawn[0]];
        ++firstPlaces[static_cast<size_t>(std::find(drawn.begin(), drawn.end(), 9u) - drawn.begin())];
    }
    // Uniform within a wide margin: 2000 / 9 is about 222 a place.
    for (int n : firstItems) EXPECT_GT(n, 120);
    EXPECT_EQ(firstPlaces[0], 0);  // it came after the first draw
    for (size_t place = 1; place < firstPlaces.size(); ++place) EXPECT_GT(firstPlaces[place], 120) << place;
}

TEST(ShuffleDeck, TheRestKeepsItsOrderAndANewRoundAvoidsTheLastItem) {
    display::ShuffleDeck deck(7);
    deck.Restore({5, 3, 8});
    deck.Deal(1);
    const Items rest = deck.Rest();
    EXPECT_EQ(rest.size(), 4u);
    Items without1 = rest;
    without1.erase(std::find(without1.begin(), without1.end(), 1u));
    EXPECT_EQ(without1, (Items{5, 3, 8}));
    Items drawn;
    while (auto item = deck.Draw()) drawn.push_back(*item);
    EXPECT_EQ(drawn, rest);  // later draws follow what Rest said

    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        display::ShuffleDeck d(seed);
        d.NewRound({1, 2}, 2u);
        EXPECT_EQ(d.Draw(), 1u);
        display::ShuffleDeck one(seed);
        one.NewRound({2}, 2u);
        EXPECT_EQ(one.Draw(), 2u);  // the only one
    }
}

// 100 000 pictures: 5000 folders of 20, in 50 folders of 100 subfolders under C:\Big.
struct BigTree : FakeFileSystem {
    static constexpr int kTop = 50, kSub = 100, kPictures = 20;
    BigTree() {
        for (int t = 0; t < kTop; ++t) {
            const std::string top = "C:\\Big\\t" + std::to_string(t);
            dirs["C:\\Big"].push_back("t" + std::to_string(t));
            for (int s = 0; s < kSub; ++s) {
                const std::string sub = top + "\\s" + std::to_string(s);
                dirs[top].push_back("s" + std::to_string(s));
                auto& names = files[sub];
                for (int p = 0; p < kPictures; ++p) names.push_back("p" + std::to_string(p) + ".jpg");
            }
        }
        files["C:\\Big"] = {};
    }
};

display::ShowSource BigSource() {
    display::ShowSource source;
    source.Directory = "C:\\Big";
    source.Patterns = "*.jpg";
    source.Subfolders = true;
    source.Shuffle = true;
    return source;
}

TEST(ShuffleOfATree, AHundredThousandPicturesComeOnceEachAcrossRestartsAtNoListingPerPicture) {
    constexpr size_t kAll = 100000;
    BigTree fs;
    std::unordered_set<std::string> seen;
    seen.reserve(kAll);
    size_t repeats = 0;
    auto show = [&](display::ShowOrder& order, size_t pictures) {
        for (size_t i = 0; i < pictures; ++i) {
            const std::optional<std::string> p = order.Next();
            ASSERT_TRUE(p.has_value());
            if (!seen.insert(*p).second) ++repeats;
        }
    };

    // The first picture lists the root and the folders on the way to one with pictures.
    std::optional<settings::ShowState> state;
    {
        display::ShowOrder order(fs, BigSource(), state, 1);
        show(order, 1);
        EXPECT_LE(fs.listings, 3);
        while (order.Discover()) {
        }
        EXPECT_EQ(fs.listings, 1 + BigTree::kTop + BigTree::kTop * BigTree::kSub);
        const int listed = fs.listings;
        show(order, 30000);
        EXPECT_EQ(fs.listings, listed) << "a picture costs no listing once the tree is known";
        state = settings::ReadShowState(settings::WriteShowState(order.State()));
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->Round.size(), kAll);
        EXPECT_EQ(state->Shown, 30001u);
    }
    // After a restart the round goes on where it was: each picture's folder is listed
    // when its turn comes first (is it still there?), or by the walk in the background.
    fs.listings = 0;
    {
        display::ShowOrder order(fs, BigSource(), state, 2);
        show(order, 100);
        EXPECT_LE(fs.listings, 100 + 2);
        while (order.Discover()) {
        }
        EXPECT_EQ(fs.listings, 1 + BigTree::kTop + BigTree::kTop * BigTree::kSub) << "a folder listed twice";
        show(order, kAll - 30001 - 100);
        EXPECT_EQ(seen.size(), kAll);
        EXPECT_EQ(repeats, 0u);
        state = order.State();
    }
    // The round is over: the next show starts the next one at once, on the whole tree.
    EXPECT_EQ(state->Shown, 0u);
    EXPECT_EQ(state->Round.size(), kAll);
    fs.listings = 0;
    display::ShowOrder order(fs, BigSource(), state, 3);
    seen.clear();
    show(order, 10);
    EXPECT_LE(fs.listings, 10 + 2);
    EXPECT_EQ(repeats, 0u);
}

// Each round looks at its folders again, each folder once: a picture added since the last
// look comes in its round, one gone is passed over without a turn. A show that goes on
// with its saved round lists its one folder once.
TEST(ShuffleOfATree, EachRoundLooksAtItsFoldersAgainOnce) {
    FakeFileSystem fs;
    fs.files["C:\\P"] = {"a.jpg", "b.jpg", "c.jpg"};
    fs.dirs["C:\\P"] = {"s"};
    fs.files["C:\\P\\s"] = {"d.jpg"};
    display::ShowSource source = BigSource();
    source.Directory = "C:\\P";
    display::ShowOrder order(fs, source, std::nullopt, 5);
    auto round = [&](size_t pictures) {
        std::set<std::string> seen;
        for (size_t i = 0; i < pictures; ++i) seen.insert(order.Next().value_or("none"));
        return seen;
    };
    EXPECT_EQ(round(4), (std::set<std::string>{"C:\\P\\a.jpg", "C:\\P\\b.jpg", "C:\\P\\c.jpg", "C:\\P\\s\\d.jpg"}));
    fs.files["C:\\P"] = {"a.jpg", "c.jpg", "e.jpg"};
    fs.files["C:\\P\\s"] = {"d.jpg", "f.jpg"};
    fs.listings = 0;
    const std::set<std::string> second = round(5);
    while (order.Discover()) {
    }
    EXPECT_EQ(second, (std::set<std::string>{"C:\\P\\a.jpg", "C:\\P\\c.jpg", "C:\\P\\e.jpg", "C:\\P\\s\\d.jpg",
                                             "C:\\P\\s\\f.jpg"}));
    EXPECT_EQ(fs.listings, 2);

    // One folder, going on with its saved round.
    source.Subfolders = false;
    std::optional<settings::ShowState> state;
    {
        display::ShowOrder first(fs, source, std::nullopt, 6);
        first.Next();
        state = first.State();
    }
    fs.listings = 0;
    display::ShowOrder again(fs, source, state, 7);
    again.Next();
    while (again.Discover()) {
    }
    EXPECT_EQ(fs.listings, 1);
}

// The state taken for a save behind is the state at the time it was taken, whatever the
// show does before its paths are made.
TEST(ShuffleOfATree, AStateTakenForLaterIsTheStateOfWhenItWasTaken) {
    BigTree fs;
    display::ShowOrder order(fs, BigSource(), std::nullopt, 9);
    for (int i = 0; i < 10; ++i) order.Next();
    const std::string now = settings::WriteShowState(order.State());
    const std::function<settings::ShowState()> later = order.StateLater();
    for (int i = 0; i < 10; ++i) order.Next();
    while (order.Discover()) {
    }
    EXPECT_EQ(settings::WriteShowState(later()), now);
}

// The pictures told ahead (the next turn's: two portraits side by side, the other
// monitors') are not shown yet, even where they reach into the next round or two: the
// state is that of the show without them, and its next show starts with them.
TEST(ShuffleOfATree, AStateKeepsThePicturesToldAheadToComeWhateverRoundTheyReach) {
    const struct {
        const char* what;
        int pictures, shown, ahead;
    } cases[] = {
        {"within the round", 6, 2, 3},
        {"into the next round", 4, 3, 3},
        {"two rounds on", 2, 1, 4},
        {"from a round's first", 3, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileSystem fs;
        for (int i = 0; i < c.pictures; ++i) fs.files["C:\\P"].push_back("p" + std::to_string(i) + ".jpg");
        display::ShowSource source = BigSource();
        source.Directory = "C:\\P";
        source.Subfolders = false;
        display::ShowOrder plain(fs, source, std::nullopt, 11), looking(fs, source, std::nullopt, 11);
        for (int i = 0; i < c.shown; ++i) ASSERT_EQ(plain.Next(), looking.Next());
        std::vector<std::string> toldAhead;
        for (int i = 0; i < c.ahead; ++i) toldAhead.push_back(looking.Peek(static_cast<size_t>(i)));
        const settings::ShowState state = looking.State();
        if (c.shown < c.pictures) {
            EXPECT_EQ(settings::WriteShowState(state), settings::WriteShowState(plain.State()));
        }
        display::ShowOrder next(fs, source, state, 12);
        EXPECT_EQ(next.Next().value_or(""), toldAhead[0]);
    }
}

// A restart over a saved round of the whole tree: its next pictures come from the first
// part of the file read, the rest is read between pictures, and the round then goes on
// in the order it was saved.
TEST(ShuffleOfATree, ARestartShowsItsNextPicturesBeforeTheSavedRoundIsRead) {
    BigTree fs;
    settings::ShowState saved;
    {
        display::ShowOrder order(fs, BigSource(), std::nullopt, 1);
        while (order.Discover()) {
        }
        for (int i = 0; i < 100; ++i) order.Next();
        saved = order.State();
    }
    ASSERT_EQ(saved.Round.size(), 100000u);
    FakeSettingsStorage storage;
    storage.pieceSize = 4096;
    storage.files["Lumora.state"] = settings::WriteShowState(saved);
    display::ShowOrder order(fs, BigSource(), settings::OpenShowState(storage, "Lumora.state"), 2);
    EXPECT_EQ(order.Next().value_or(""), saved.Round[100]);
    EXPECT_EQ(order.Peek(0), saved.Round[101]);
    EXPECT_LT(storage.bytesRead, storage.files["Lumora.state"].size() / 10);
    while (order.Discover()) {
    }
    for (std::size_t i = 101; i < saved.Round.size(); ++i) ASSERT_EQ(order.Next().value_or(""), saved.Round[i]) << i;
}

// A saved round that starts with 50 000 pictures that are gone: a picture still there
// comes after at most PassOverWhileReading of them, before the rest of the round is
// read; every picture of the tree still comes once in the round.
TEST(ShuffleOfATree, ARoundSavedWithManyPicturesGoneGivesOneStillThereBeforeReadingOn) {
    BigTree fs;
    settings::ShowState saved;
    saved.ModeCode = "1000";
    for (int f = 0; f < 500; ++f)
        for (int p = 0; p < 100; ++p)
            saved.Round.push_back("C:\\Big\\gone" + std::to_string(f) + "\\p" + std::to_string(p) + ".jpg");
    FakeSettingsStorage storage;
    storage.pieceSize = 4096;
    storage.files["Lumora.state"] = settings::WriteShowState(saved);
    display::ShowOrder order(fs, BigSource(), settings::OpenShowState(storage, "Lumora.state"), 3);
    const std::string first = order.Next().value_or("");
    EXPECT_EQ(first.rfind("C:\\Big\\t", 0), 0u) << first;
    EXPECT_LT(storage.bytesRead, storage.files["Lumora.state"].size() / 4);
    std::set<std::string> seen{first};
    for (int i = 1; i < 100000; ++i) {
        const std::string p = order.Next().value_or("");
        ASSERT_EQ(p.rfind("C:\\Big\\t", 0), 0u) << p;
        ASSERT_TRUE(seen.insert(p).second) << p << " came twice";
    }
}

TEST(ShuffleOfATree, TheTreeInOrderStartsWithOneListing) {
    BigTree fs;
    display::ShowSource source = BigSource();
    source.Shuffle = false;
    display::ShowOrder order(fs, source, std::nullopt, 1);
    EXPECT_EQ(order.Next().value_or(""), "C:\\Big\\t0\\s0\\p0.jpg");
    EXPECT_EQ(fs.listings, 3);  // C:\Big, t0, t0\s0
    EXPECT_EQ(order.Peek(0), "C:\\Big\\t0\\s0\\p1.jpg");
}

// Going on after the last picture of a folder: round again to its first, from the listing
// the show made to find its place, not a second one.
TEST(ShowOrderResumed, AfterAFoldersLastPictureItsFirstComesWithoutListingTheFolderAgain) {
    FakeFileSystem fs;
    fs.files["C:\\A"] = {"a2.jpg", "a1.jpg"};
    fs.files["C:\\T"] = {"t.jpg"};
    fs.dirs["C:\\T"] = {"s"};
    fs.files["C:\\T\\s"] = {"s1.jpg"};
    const struct {
        const char* what;
        settings::PictureMode mode;
        bool subfolders;
        std::string last, first;
        int listings;
    } cases[] = {
        {"one folder", settings::PictureMode::SingleDirectory, false, "C:\\A\\a2.jpg", "C:\\A\\a1.jpg", 1},
        {"with its subfolders", settings::PictureMode::SingleDirectory, true, "C:\\T\\s\\s1.jpg", "C:\\T\\t.jpg", 2},
        {"several folders: the same one", settings::PictureMode::MultiDirectory, false, "C:\\A\\a2.jpg",
         "C:\\A\\a1.jpg", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display::ShowSource source;
        source.Mode = c.mode;
        source.Directory = c.subfolders ? "C:\\T" : "C:\\A";
        source.Entries = {"C:\\A", "C:\\T"};
        source.Patterns = "*.jpg";
        source.Subfolders = c.subfolders;
        source.Resume = true;
        settings::ShowState state;
        state.ModeCode = settings::ModeCodeOf(c.mode);
        state.Last = c.last;
        state.Entry = 0;
        state.EntryText = "C:\\A";
        fs.listings = 0;
        display::ShowOrder order(fs, source, state, 1);
        EXPECT_EQ(order.Next().value_or(""), c.first);
        EXPECT_EQ(fs.listings, c.listings);
    }
}

}  // namespace
