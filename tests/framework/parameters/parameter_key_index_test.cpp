// The key index of long parameter lists against a scan in child order: random edits of a tree of
// lists (adds, copies that change a list's key, invalidation, clones), every key looked up after each.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/parameters/par_factory.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;

// The first match of a pre-order walk, or of the direct children, by GetChild alone.
KAM_ParameterBase* ReferenceFind(const KAM_ParameterList& list, const KAM_String& key, bool recursive) {
    for (int i = 0; i < list.GetCount(); ++i) {
        KAM_ParameterBase_ptr child = list.GetChild(i);
        if (!child) continue;
        if (child->GetKey() == key) return child.Get();
        if (recursive && child->GetTypeCode() == ParTypeList && child->AsList())
            if (KAM_ParameterBase* found = ReferenceFind(*child->AsList(), key, true)) return found;
    }
    return nullptr;
}

// The pool's keys by their text (a key without a buffer under the empty text), so that the reference
// compares a child's key only with the pool keys of the same text, by the same operator== as before.
class KeyPoolByText {
public:
    explicit KeyPoolByText(const std::vector<KAM_String>& keys) : m_keys(keys) {
        for (size_t k = 0; k < keys.size(); ++k) m_of[keys[k].c_str()].push_back(k);
    }
    const std::vector<KAM_String>& Keys() const { return m_keys; }
    const std::vector<size_t>& Candidates(const KAM_String& key) const {
        static const std::vector<size_t> none;
        const auto it = m_of.find(key.c_str());
        return it == m_of.end() ? none : it->second;
    }

private:
    const std::vector<KAM_String>& m_keys;
    std::unordered_map<std::string_view, std::vector<size_t>> m_of;
};

// The first match of every pool key at once, in the order ReferenceFind walks: found[k] for keys[k].
void ReferenceFindAll(const KAM_ParameterList& list, const KeyPoolByText& pool, bool recursive,
                      std::vector<KAM_ParameterBase*>& found, size_t& left) {
    for (int i = 0; i < list.GetCount() && left > 0; ++i) {
        KAM_ParameterBase_ptr child = list.GetChild(i);
        if (!child) continue;
        for (const size_t k : pool.Candidates(child->GetKey()))
            if (!found[k] && child->GetKey() == pool.Keys()[k]) found[k] = child.Get(), --left;
        if (recursive && child->GetTypeCode() == ParTypeList && child->AsList())
            ReferenceFindAll(*child->AsList(), pool, true, found, left);
    }
}

// Keys that collide often, the empty key and a key without a buffer among them.
std::vector<KAM_String> KeyPool() {
    std::vector<KAM_String> keys;
    for (int k = 0; k < 40; ++k) keys.emplace_back(("k" + std::to_string(k)).c_str());
    keys.emplace_back("");
    keys.emplace_back(static_cast<const char*>(nullptr));
    return keys;
}

void ExpectSameLookups(const std::vector<KAM_ParameterList_ptr>& lists, const KeyPoolByText& pool) {
    const std::vector<KAM_String>& keys = pool.Keys();
    for (size_t l = 0; l < lists.size(); ++l) {
        // One walk of the list answers every key, a walk each way.
        std::vector<KAM_ParameterBase*> expected_of[2];
        for (bool recursive : {false, true}) {
            std::vector<KAM_ParameterBase*>& found = expected_of[recursive];
            found.assign(keys.size(), nullptr);
            size_t left = keys.size();
            ReferenceFindAll(*lists[l], pool, recursive, found, left);
        }
        for (size_t k = 0; k < keys.size(); ++k)
            for (bool recursive : {false, true}) {
                const KAM_String& key = keys[k];
                KAM_ParameterBase* expected = expected_of[recursive][k];
                ASSERT_EQ(lists[l]->FindChild(key, recursive), expected)
                    << "list " << l << " key '" << key.c_str() << "' recursive " << recursive;
                KAM_ParameterBase_ptr found;
                ASSERT_EQ(lists[l]->FindParameter(key, found, recursive), expected != nullptr);
                ASSERT_EQ(found.Get(), expected);
            }
    }
}

}  // namespace

TEST(ParameterKeyIndex, RandomEditsAgreeWithAScanInOrder) {
    const std::vector<KAM_String> keys = KeyPool();
    const KeyPoolByText pool(keys);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
        std::vector<KAM_ParameterList_ptr> lists{root};  // every list built, detached ones too
        std::vector<KAM_ParameterList_ptr> donors;
        for (int step = 0; step < 120; ++step) {
            const size_t op = pick(100);
            KAM_ParameterList_ptr target = lists[pick(lists.size())];
            const KAM_String& key = keys[pick(keys.size())];
            if (op < 70) {
                // A value parameter: refused exactly when a direct child has the key already.
                const bool taken = ReferenceFind(*target, key, false) != nullptr;
                KAM_ParameterBase_ptr p =
                    KAM_ParameterBase_ptr::Adopt(new KAM_ValueParameter(ParTypeIntValue, target, key, 1));
                ASSERT_EQ(target->AddParameter(p), !taken);
                if (taken) p->Invalidate();
            } else if (op < 82) {
                if (ReferenceFind(*target, key, false)) continue;
                KAM_ParameterList_ptr inner = F::CreateParameterList(target, key, 1);
                ASSERT_TRUE(inner);
                lists.push_back(inner);
            } else if (op < 92) {
                // A copy of a donor of another key: the target's key changes where its father indexed it,
                // and the father may now hold two children of one key.
                KAM_ParameterList_ptr donor = F::CreateRootParameterList(key, 1);
                donors.push_back(donor);
                const size_t n = pick(24);
                for (size_t k = 0; k < n; ++k) (void)F::CreateIntParameter(donor, keys[pick(keys.size())], 0, 1);
                if (target == root) continue;
                target->CopyFrom(KAM_ParameterBase_ptr(donor));
                target->SetLocked(false);
            } else if (op < 95) {
                if (target != root) target->Invalidate();
            } else {
                KAM_ParameterList_ptr copy(root->Clone());
                ASSERT_TRUE(copy);
                TreeGuard copyGuard{copy};
                ExpectSameLookups({copy}, pool);
            }
            // The lists an edit touches after every step, each once (the target or its father is often the
            // root), all of them now and then.
            std::vector<KAM_ParameterList_ptr> touched{root};
            const auto touch = [&](KAM_ParameterList* list) {
                for (const KAM_ParameterList_ptr& t : touched)
                    if (t.Get() == list) return;
                touched.emplace_back(list);
            };
            touch(target.Get());
            if (KAM_ParameterBase* father = target->GetFatherParameter())
                if (father->AsList()) touch(father->AsList());
            ExpectSameLookups(step % 8 == 7 ? lists : touched, pool);
            if (HasFatalFailure()) return;
        }
        // A list let go by a copy still holds its children, which hold it.
        for (const KAM_ParameterList_ptr& l : lists) l->Invalidate();
        for (const KAM_ParameterList_ptr& l : donors) l->Invalidate();
    }
}

TEST(ParameterKeyIndex, ACopiedChildListTakesItsNewKeyInItsLongFather) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard{root};
    KAM_ParameterList_ptr group = F::CreateParameterList(root, "group", 1);
    for (int k = 0; k < 2 * KAM_ParameterList::kIndexedCount; ++k)
        (void)F::CreateIntParameter(root, ("k" + std::to_string(k)).c_str(), k, 1);
    KAM_ParameterList_ptr donor = F::CreateRootParameterList("k7", 1);
    TreeGuard donorGuard{donor};
    (void)F::CreateIntParameter(donor, "inner", 3, 1);

    group->CopyFrom(KAM_ParameterBase_ptr(donor));
    EXPECT_EQ(root->FindChild("k7", false), group.Get()) << "the earlier of two equal keys answers";
    EXPECT_EQ(root->FindChild("group", false), nullptr);
    EXPECT_EQ(root->GetIntValue("inner"), 3);
    EXPECT_FALSE(
        root->AddParameter(KAM_ParameterBase_ptr::Adopt(new KAM_ValueParameter(ParTypeIntValue, root, "k7", 1))));
}
