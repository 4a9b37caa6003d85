#include "model/ODPatch.h"

#include "midi/RMIDIMsg.h"
#include "model/ModelUndo.h"
#include "model/ODNoteList.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <algorithm>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ondrelle {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define OD_PATCH_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OD_PATCH_BLOCKS 0
#endif
#endif
#ifndef OD_PATCH_BLOCKS
#define OD_PATCH_BLOCKS 1
#endif

// Patches are made by the hundred thousand when a large device is read. Their blocks (the patch
// with its shared_ptr count) come from slabs of one block size: that spares malloc's header on
// every block and its search for room. A block given back is reused by the next patch; slabs are
// never given back, and the pool itself is never destroyed, so a patch freed during the program's
// exit still has its pool. (The address sanitizer sees each block made and freed on its own.)
//
// A pool that has grown past a megabyte (a large device being read) takes its slabs from
// regions of 2 MB that the kernel may back with huge pages: one page fault instead of 512 for
// each of them, which is a tenth of the time of reading such a device. Small pools stay in small
// slabs, so a device of a few hundred patches costs no more memory than before.
class BlockPool {
public:
    BlockPool(std::size_t size, std::size_t align)
        : size_((size + align - 1) / align * align) {}

    void* take() {
        std::lock_guard lock(mutex_);
        if (free_) {
            Free* f = free_;
            free_ = f->next;
            return f;
        }
        if (static_cast<std::size_t>(end_ - next_) < size_) {
            char* region = grown_ >= kLargeAfter ? largeRegion() : nullptr;
            const std::size_t n = region ? kLargeRegion : kSlab;
            next_ = region ? region : static_cast<char*>(::operator new(kSlab));
            end_ = next_ + n;
            grown_ += n;
        }
        void* p = next_;
        next_ += size_;
        return p;
    }
    void give(void* p) {
        std::lock_guard lock(mutex_);
        free_ = new (p) Free{free_};
    }

private:
    static constexpr std::size_t kSlab = 64 * 1024;
    static constexpr std::size_t kLargeRegion = 2 * 1024 * 1024; ///< the size of a huge page
    static constexpr std::size_t kLargeAfter = 1024 * 1024;

    /// A region of kLargeRegion bytes aligned to its size, marked for huge pages; null when the
    /// system gives none (the pool then goes on with small slabs).
    static char* largeRegion() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // Twice the size is mapped so an aligned region lies inside; the rest is given back.
        void* m =
            ::mmap(nullptr, 2 * kLargeRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return nullptr;
        char* base = static_cast<char*>(m);
        const auto at = reinterpret_cast<std::uintptr_t>(base);
        char* aligned = base + ((kLargeRegion - at % kLargeRegion) % kLargeRegion);
        if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
        if (char* tail = aligned + kLargeRegion; tail < base + 2 * kLargeRegion)
            ::munmap(tail, static_cast<std::size_t>(base + 2 * kLargeRegion - tail));
        ::madvise(aligned, kLargeRegion, MADV_HUGEPAGE); // a hint: without it, ordinary pages
        return aligned;
#else
        return nullptr;
#endif
    }

    struct Free {
        Free* next;
    };
    const std::size_t size_;
    std::mutex mutex_;
    Free* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t grown_ = 0; ///< bytes of slabs taken so far
};

template <std::size_t Size, std::size_t Align> BlockPool& blockPool() {
    static BlockPool* pool = new BlockPool(Size, Align); // never destroyed: see above
    return *pool;
}

template <class T> struct PatchBlocks {
    using value_type = T;
    PatchBlocks() = default;
    template <class U> PatchBlocks(const PatchBlocks<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        return static_cast<T*>(blockPool<sizeof(T), alignof(T)>().take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        blockPool<sizeof(T), alignof(T)>().give(p);
    }
    template <class U> bool operator==(const PatchBlocks<U>&) const noexcept { return true; }
};

} // namespace

ODPatchPtr ODPatch::create() {
#if OD_PATCH_BLOCKS
    auto made = std::allocate_shared<ODPatch>(PatchBlocks<ODPatch>());
#else
    auto made = std::make_shared<ODPatch>();
#endif
    ModelUndo::created(made.get());
    return made;
}

ODPatch::~ODPatch() {
    // A list that still counts this patch among its subscribers forgets it.
    if (auto list = links_.noteList().lock()) list->removeSubscriber(this);
}

ODPatchPtr ODPatch::createWith(std::string_view name, const std::string_view* displayID,
                               std::int32_t patchNum) {
    ODPatchPtr p = create();
    // A patch just made belongs to no list yet: no device to mark edited, nothing to record for
    // undo, no key index following its program number.
    if (name != " " && !name.empty()) p->name_.assign(name);
    if (displayID && *displayID != " " && !displayID->empty()) {
        p->displayID_ = *displayID;
        p->hasDisplayID_ = true;
    }
    p->patchNum_ = patchNum;
    return p;
}

ODSynth* ODPatch::synth() const {
    const ODPatchList* list = links_.first();
    return list ? list->synth() : nullptr;
}

void ODPatch::markEdited() const {
    if (ODSynth* synth = this->synth()) synth->markEdited();
}

void ODPatch::setName(const std::string& name) {
    if (name == " " || name == name_.view()) return;
    recordUndo(*this);
    name_ = name;
    markEdited();
}

void ODPatch::setDisplayID(const std::string& id) {
    if (id == " " || id == (hasDisplayID_ ? displayID_.view() : std::string_view())) return;
    recordUndo(*this);
    displayID_ = id;
    hasDisplayID_ = true;
    markEdited();
}

void ODPatch::keyChanged(std::int32_t oldKey, std::int32_t oldBankSelectKey) {
    if (oldKey == keyAsInt() && oldBankSelectKey == bankSelect_.bankSelectKey()) return;
    links_.forEach([&](ODPatchList* list) {
        list->patchKeyChanged(oldKey, keyAsInt(), oldBankSelectKey, bankSelect_.bankSelectKey());
    });
}

void ODPatch::setPatchNum(std::int32_t n) {
    if (n == patchNum_) return;
    recordUndo(*this);
    const std::int32_t old = keyAsInt();
    patchNum_ = n;
    keyChanged(old, bankSelect_.bankSelectKey());
    markEdited();
}

void ODPatch::setBankSelect(const ODBankSelect& bs) {
    if (bs.bs0() == bankSelect_.bs0() && bs.bs32() == bankSelect_.bs32()) return;
    recordUndo(*this);
    const std::int32_t old = keyAsInt(), oldBankSelectKey = bankSelect_.bankSelectKey();
    bankSelect_.setBankSelect(bs);
    keyChanged(old, oldBankSelectKey);
}

void ODPatch::setNoteList(const ODNoteListPtr& list) {
    recordUndo(*this);
    if (auto old = links_.noteList().lock()) old->removeSubscriber(this);
    links_.setNoteList(list);
    if (list) list->addSubscriber(std::weak_ptr<NoteListSubscriber>(weak_from_this()));
}

void ODPatch::unsubscribeFromNoteList() {
    if (auto list = links_.noteList().lock()) list->removeSubscriber(this);
}

void ODPatch::removeNoteList(ODNoteList* list) {
    auto mine = links_.noteList().lock();
    if (list != nullptr && list != mine.get()) return;
    recordUndo(*this);
    links_.setNoteList({});
}

std::uint32_t ODPatch::noteListIndex() const {
    auto mine = links_.noteList().lock();
    if (!mine) return kODNotFound;
    ODSynth* synth = this->synth();
    if (!synth) synth = mine->synth();
    if (!synth) return kODNotFound;
    return synth->indexOfNoteList(mine.get());
}

void ODPatch::sendPatchChange(MidiDevice& dest) {
    if (!dest.midiOn()) return;
    bankSelect_.transmit(dest);
    (void)dest.sendMIDI(RMIDIMsg::programChange(dest.midiChannel(), patchNum_ & 0xFF));
}

void ODPatch::sendPatchChange(ODNoteList* list) {
    if (ODSynth* synth = list ? list->synth() : nullptr) sendPatchChange(*synth);
}

ODPatchPtr ODPatch::copy(ODSynth* dest) const {
    auto p = ODPatch::create();
    p->name_ = name_;
    p->displayID_ = displayID_;
    p->hasDisplayID_ = hasDisplayID_;
    p->patchNum_ = patchNum_;
    p->bankSelect_ = bankSelect_;
    if (auto list = links_.noteList().lock()) {
        // The copy's note list belongs to the receiving device: reuse its list of that name, or
        // give it a copy of ours. Without a receiving device the copy keeps our list.
        if (!dest) {
            p->setNoteList(list);
        } else if (auto existing = dest->noteListWithName(list->name())) {
            p->setNoteList(existing);
        } else {
            auto copied = list->copy();
            dest->addNoteList(copied);
            p->setNoteList(copied);
        }
    }
    return p;
}

std::string ODPatch::description() const {
    auto list = links_.noteList().lock();
    return name_.str() + " noteList: " + (list ? list->name() : std::string("(null)"));
}

} // namespace ondrelle
