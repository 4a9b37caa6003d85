// The patch list registry: a list's key is its name, and no operation takes one bank's list
// from it or from the registry when another bank or list comes along with the same name.
#include "ModelTestSupport.h"

#include <functional>
#include <map>
#include <random>

namespace ondrelle::test {
namespace {

ODPatchPtr patchAt(const std::string& name, int lsb, int program) {
    auto p = ODPatch::create();
    p->setName(name);
    p->setBankSelect(ODBankSelect(0, std::uint8_t(lsb)));
    p->setPatchNum(program);
    return p;
}

/// A set with bank "Pianos" on the list "Factory" (a list named unlike its bank, as many real
/// files have) and bank "Strings" on its own list "Strings".
class RegistryTest : public ModelTest {
protected:
    RegistryTest() {
        set = addSet("Main", "1-16");
        pianos = bankOn("Pianos", "Factory", {patchAt("Grand", 0, 0), patchAt("Upright", 0, 1)});
        strings = bankOn("Strings", "Strings", {patchAt("Violins", 1, 0)});
        synth->updateAllBanks();
    }
    ODBankPtr bankOn(const std::string& bankName, const std::string& listName, const ODPatchArray& patches) {
        auto list = ODPatchList::create();
        list->setName(listName);
        list->setPatches(patches);
        synth->addPatchList(list);
        auto bank = ODBank::create();
        bank->setName(bankName);
        bank->setPatchListName(listName);
        bank->setPatchList(list);
        set->addBank(bank);
        return bank;
    }
    /// Every entry is registered under its list's name, and every bank's list is registered.
    void expectConsistent() const {
        for (const auto& [key, list] : synth->patchLists())
            EXPECT_EQ(key, list->name());
        for (const auto& bank : synth->allBanks()) {
            if (!bank->patchList()) continue;
            EXPECT_EQ(synth->patchListNamed(bank->patchList()->name()), bank->patchList()) << bank->name();
        }
    }
    std::vector<std::string> pianoPatches() const {
        std::vector<std::string> out;
        for (const auto& p : pianos->patches())
            out.emplace_back(p->name());
        return out;
    }

    ODChannelSetPtr set;
    ODBankPtr pianos, strings;
};

TEST_F(RegistryTest, NoBankNamedLikeAnotherBanksListTakesThatList) {
    const ODPatchListPtr factory = pianos->patchList();
    struct Case {
        const char* what;
        std::function<ODBankPtr()> act; // the bank that now carries the name "Factory"
    };
    const Case cases[] = {
        {"new user bank", [&] { return synth->newUserBankNamed("Factory"); }},
        {"new bank with patches",
         [&] { return synth->newBankNamedFromPatchArray("Factory", {patchAt("Pad", 2, 0)}); }},
        {"renamed bank",
         [&] {
             strings->setName("Factory");
             return strings;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = c.act();
        EXPECT_EQ(other->name(), "Factory");
        EXPECT_EQ(synth->patchListNamed("Factory"), factory);
        EXPECT_EQ(pianos->patchList(), factory);
        EXPECT_EQ(pianoPatches(), (std::vector<std::string>{"Grand", "Upright"}));
        ASSERT_TRUE(other->patchList());
        EXPECT_NE(other->patchList(), factory);
        EXPECT_EQ(other->patchList()->name(), "Factory 2");
        EXPECT_EQ(other->patchListName(), "Factory 2");
        expectConsistent();
        // Back to where the case started.
        if (other == strings) {
            strings->setName("Strings");
            EXPECT_EQ(strings->patchList()->name(), "Strings");
        } else {
            synth->deletePatchBank(other);
            synth->updateAllBanks();
        }
        EXPECT_EQ(synth->patchListNamed("Factory 2"), nullptr);
    }
}

TEST_F(RegistryTest, DeletingABankRemovesTheEntryOfItsOwnList) {
    auto named = synth->newUserBankNamed("Factory"); // its list is "Factory 2"
    synth->deletePatchBank(named);
    synth->updateAllBanks();
    EXPECT_EQ(synth->patchListNamed("Factory"), pianos->patchList());
    EXPECT_EQ(synth->patchListNamed("Factory 2"), nullptr);

    // A bank named like nothing registered still takes its own list's entry with it.
    synth->deletePatchBank(pianos);
    synth->updateAllBanks();
    EXPECT_EQ(synth->patchListNamed("Factory"), nullptr);
    EXPECT_EQ(synth->patchListNames(), std::vector<std::string>{"Strings"});

    // A shared list stays registered for the bank that keeps it.
    auto partner = ODBank::create();
    partner->setName("Partner");
    partner->setPatchList(strings->patchList());
    set->addBank(partner);
    synth->updateAllBanks();
    synth->deletePatchBank(strings);
    EXPECT_EQ(synth->patchListNamed("Strings"), partner->patchList());
    expectConsistent();
}

TEST_F(RegistryTest, TheRegistryKeepsKeyAndNameEqualAndNeverReplacesAList) {
    NotificationLog posts(ctx.notifications());
    // Another list of a taken name takes a free name (a shared one too).
    auto second = ODPatchList::create();
    second->setName("Factory");
    auto x = ODBank::create(), y = ODBank::create();
    x->setPatchList(second);
    y->setPatchList(second);
    synth->addPatchList(second);
    EXPECT_EQ(second->name(), "Factory 2");
    EXPECT_EQ(x->patchListName(), "Factory 2");
    EXPECT_EQ(synth->patchListNamed("Factory"), pianos->patchList());
    EXPECT_EQ(synth->patchListNamed("Factory 2"), second);
    // The same list again changes nothing.
    synth->addPatchList(second);
    EXPECT_EQ(synth->countOfPatchLists(), 3u);
    EXPECT_EQ(posts.count("PatchlistUpdate", synth.get()), 2u);

    // A shared list keeps its name and its entry when one of its banks is renamed.
    synth->renamePatchList(std::string("Factory 2"), "Elsewhere");
    x->setName("Renamed");
    EXPECT_EQ(synth->patchListNamed("Factory 2"), second);
    EXPECT_EQ(synth->patchListNamed("Elsewhere"), nullptr);
    EXPECT_EQ(second->name(), "Factory 2");

    // An unshared list renamed onto a taken name goes beside it.
    synth->renamePatchList(std::string("Strings"), "Factory");
    EXPECT_EQ(strings->patchList()->name(), "Factory 3");
    EXPECT_EQ(synth->patchListNamed("Factory 3"), strings->patchList());
    expectConsistent();

    // While a MIDNAM file is read, a later list of one name means the listed one: an earlier
    // list no bank holds yet is replaced.
    auto early = ODPatchList::create(), late = ODPatchList::create();
    early->setName("Twice");
    late->setName("Twice");
    synth->setReading(true);
    synth->addPatchList(early);
    synth->addPatchList(late);
    synth->setReading(false);
    EXPECT_EQ(synth->patchListNamed("Twice"), late);
    EXPECT_EQ(late->name(), "Twice");
}

TEST_F(RegistryTest, ABankWithoutAListNeverTakesAnotherBanksListByItsName) {
    // "Factory" (no list, no patch list name) is not Pianos' list for carrying its name.
    auto bare = ODBank::create();
    bare->setName("Factory");
    set->addBank(bare);
    synth->updateAllBanks();
    auto list = synth->newPatchNameListForBank(bare);
    ASSERT_TRUE(list);
    EXPECT_EQ(bare->patchList(), list);
    EXPECT_NE(list, pianos->patchList());
    EXPECT_EQ(list->name(), "Factory 2");
    bare->setPatches({patchAt("Mine", 5, 0)});
    EXPECT_EQ(pianoPatches(), (std::vector<std::string>{"Grand", "Upright"}));

    // A bank that names the list by its patch list name shares it; an unheld list of its name
    // is adopted.
    auto naming = ODBank::create();
    naming->setName("Naming");
    naming->setPatchListName(std::string("Factory"));
    EXPECT_EQ(synth->newPatchNameListForBank(naming), pianos->patchList());
    auto orphan = ODPatchList::create();
    orphan->setName("Loose");
    synth->addPatchList(orphan);
    auto loose = ODBank::create();
    loose->setName("Loose");
    EXPECT_EQ(synth->newPatchNameListForBank(loose), orphan);
}

TEST_F(RegistryTest, ABankThatTookAnotherListNoLongerGetsTheOldListsBankSelect) {
    // Pianos and Strings share "Factory"; Pianos keeps its bank select in step with it.
    strings->setPatchList(pianos->patchList());
    pianos->setBankSelect(ODBankSelect(0, 0));
    pianos->patchList()->setBankOwner(pianos);
    auto own = ODPatchList::create();
    own->setName("Own");
    pianos->setPatchList(own);
    EXPECT_EQ(strings->patchList()->bankOwner(), nullptr);

    // Patches of the old list all move to 0/7: the bank still on it follows, Pianos does not.
    strings->patchList()->setPatches({patchAt("Moved", 7, 0), patchAt("Moved too", 7, 1)});
    EXPECT_EQ(pianos->bankSelect(), ODBankSelect(0, 0));
    EXPECT_EQ(strings->bankSelect(), ODBankSelect(0, 7));
    EXPECT_EQ(strings->patchList()->bankOwner(), strings);
}

// The registry on its own, against an ordered map doing the same: many similar names, so runs
// of neighbouring slots form, wrap around the table and are mended after removals; lookups of
// names never registered; replaced entries; a walk after every change.
TEST(PatchListRegistryTable, FindsWalksAndRemovesAsAnOrderedMapWould) {
    PatchListRegistry registry;
    std::map<std::string, ODPatchListPtr> expected;
    std::mt19937 rng(11);
    const auto nameOf = [](unsigned n) {
        return "Mode " + std::to_string(n % 7) + ": Group " + std::to_string(n);
    };
    const auto check = [&] {
        ASSERT_EQ(registry.size(), expected.size());
        auto it = registry.begin();
        for (const auto& [name, list] : expected) {
            ASSERT_NE(it, registry.end());
            EXPECT_EQ(it->first, name);
            EXPECT_EQ(it->second, list);
            ++it;
        }
        EXPECT_EQ(it, registry.end());
        for (unsigned n = 0; n < 400; ++n) {
            const auto found = expected.find(nameOf(n));
            const ODPatchListPtr* entry = registry.find(nameOf(n));
            ASSERT_EQ(entry != nullptr, found != expected.end()) << nameOf(n);
            if (entry) {
                EXPECT_EQ(*entry, found->second);
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string name = nameOf(unsigned(rng() % 300));
        switch (rng() % 4) {
        case 0:
        case 1: {
            auto list = ODPatchList::create();
            EXPECT_EQ(registry.insert(name, list), expected.emplace(name, list).second);
            break;
        }
        case 2: {
            auto list = ODPatchList::create();
            registry.assign(name, list);
            expected[name] = list;
            break;
        }
        default:
            EXPECT_EQ(registry.erase(name), expected.erase(name) == 1);
        }
        if (step % 97 == 0) check();
    }
    check();
    registry.clear();
    expected.clear();
    check();
    EXPECT_TRUE(registry.insert("Again", ODPatchList::create()));
    EXPECT_NE(registry.find("Again"), nullptr);
}

} // namespace
} // namespace ondrelle::test
