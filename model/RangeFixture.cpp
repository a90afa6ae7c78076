// The fixture settings of a range and their place in its rebuild and point
// processing; the operations themselves are in FixtRange.cpp.
#include "model/Range.h"

#include "model/ModelEnvironment.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zl {

namespace {

bool IsPort(int port) { return port == 0 || port == 1; }
size_t Slot(int port) { return static_cast<size_t>(port); }

// A file an applied set names that the reader refuses or cannot read
// leaves the port without a network, as a missing one does; the set is
// taken all the same, with that port's switch off.
std::shared_ptr<const TFixtNetworkFile> ReadNamedNetwork(const std::string& fileName,
                                                         const std::shared_ptr<const TFixtNetworkFile>& previous)
{
    try {
        return ReadFixtureNetwork(fileName, previous);
    } catch (const FileError&) {
        return nullptr;
    }
}

} // namespace

void TRange::LoadNetworks()
{
    for (size_t port = 0; port < 2; ++port) {
        deembRange_[port].reset();
        embRange_[port].reset();
        deembNetwork_[port] = ReadNamedNetwork(params_.DeembFile[port], deembNetwork_[port]);
        embNetwork_[port] = ReadNamedNetwork(params_.EmbFile[port], embNetwork_[port]);
        // No switch is on without its network, for any reader. The name
        // stays: the set applied again with the file back turns it on.
        params_.DeembEnabled[port] = params_.DeembEnabled[port] && IsUsableNetwork(deembNetwork_[port].get());
        params_.EmbEnabled[port] = params_.EmbEnabled[port] && IsUsableNetwork(embNetwork_[port].get());
    }
}

void TRange::UpdateFixtureFlags()
{
    for (int port = 0; port < 2; ++port) {
        FreeDeembeddingRange(port);
        FreeEmbeddingRange(port);
    }
    ZConvActive = false;
    DeembActive = false;
    EmbActive = false;
    if (params_.FOMState)
        return;
    const double z0 = ModelSystemZ0();
    ZConvActive = params_.ZConvEnabled &&
                  (!NearlyEqual(params_.ZConvValue[0], z0) || !NearlyEqual(params_.ZConvValue[1], z0));
    for (size_t port = 0; port < 2; ++port) {
        DeembActive = DeembActive || (params_.DeembEnabled[port] && IsUsableNetwork(deembNetwork_[port].get()));
        EmbActive = EmbActive || (params_.EmbEnabled[port] && IsUsableNetwork(embNetwork_[port].get()));
    }
}

void TRange::ApplyFixture(int i)
{
    TFPoint* point = Point(i);
    if (!point || (!ZConvActive && !DeembActive && !EmbActive))
        return;
    // From what was measured every time: a point processed again (a step of
    // a point-by-point sweep) is not simulated twice.
    point->SParam = point->MeasuredSParam;
    if (ZConvActive)
        PortZConversion(*this, i);
    if (DeembActive)
        Deembed(*this, i);
    if (EmbActive)
        Embed(*this, i);
}

void TRange::RaiseFixtureChange(bool rebuild)
{
    // The simulation moves no point, acts on what was measured and is no
    // concern of the instrument's: a held sweep shows its points simulated
    // anew without measuring them again, and the average goes on.
    if (rebuild)
        ReplanForTheSameSweep();
    Raise(OnChange, this);
}

void TRange::SetZConversion(bool on)
{
    if (on == params_.ZConvEnabled)
        return;
    params_.ZConvEnabled = on;
    RaiseFixtureChange(true);
}

void TRange::SystemImpedanceChanged()
{
    if (params_.ZConvEnabled)
        RaiseFixtureChange(true);
}

double TRange::GetZConvValue(int port) const { return IsPort(port) ? params_.ZConvValue[Slot(port)] : 0.0; }

void TRange::SetZConvValue(int port, double ohm)
{
    if (!IsPort(port) || !std::isfinite(ohm))
        return;
    ohm = std::clamp(ohm, kMinPortImpedance, kMaxPortImpedance);
    if (NearlyEqual(ohm, params_.ZConvValue[Slot(port)]))
        return;
    params_.ZConvValue[Slot(port)] = ohm;
    RaiseFixtureChange(params_.ZConvEnabled);
}

bool TRange::GetDeembedding(int port) const { return IsPort(port) && params_.DeembEnabled[Slot(port)]; }
bool TRange::GetEmbedding(int port) const { return IsPort(port) && params_.EmbEnabled[Slot(port)]; }

void TRange::SetDeembedding(int port, bool on) { SetNetworkSwitch(port, on, false); }
void TRange::SetEmbedding(int port, bool on) { SetNetworkSwitch(port, on, true); }

void TRange::SetNetworkSwitch(int port, bool on, bool embedding)
{
    if (!IsPort(port))
        return;
    const auto& network = embedding ? embNetwork_ : deembNetwork_;
    auto& enabled = embedding ? params_.EmbEnabled : params_.DeembEnabled;
    if (!IsUsableNetwork(network[Slot(port)].get()))
        on = false;
    if (on == enabled[Slot(port)])
        return;
    enabled[Slot(port)] = on;
    RaiseFixtureChange(true);
}

void TRange::LoadDeembeddingFile(int port, const std::string& fileName) { LoadNetworkFile(port, fileName, false); }
void TRange::LoadEmbeddingFile(int port, const std::string& fileName) { LoadNetworkFile(port, fileName, true); }

void TRange::LoadNetworkFile(int port, const std::string& fileName, bool embedding)
{
    if (!IsPort(port))
        return;
    // Asked for by name: read even when the file looks unchanged. A file the
    // reader refuses throws before anything changes.
    std::shared_ptr<const TFixtNetworkFile> read = ReadFixtureNetwork(fileName, nullptr);
    const bool has = IsUsableNetwork(read.get());
    if (!has && !fileName.empty())
        if (const std::string path = FixtureFilePath(fileName); PathExists(path))
            throw FileError(path, "No two-port network in the file", "В файле нет двухпортовой цепи");
    const size_t slot = Slot(port);
    if (embedding)
        FreeEmbeddingRange(port);
    else
        FreeDeembeddingRange(port);
    auto& network = embedding ? embNetwork_[slot] : deembNetwork_[slot];
    auto& enabled = embedding ? params_.EmbEnabled[slot] : params_.DeembEnabled[slot];
    auto& name = embedding ? params_.EmbFile[slot] : params_.DeembFile[slot];
    const bool had = IsUsableNetwork(network.get());
    const bool simulated = enabled;
    network = std::move(read);
    // A name kept without its network (its file gone when the set was
    // applied) is cleared too: the caller asked for another.
    if (!had && !has && name.empty())
        return;
    if (has) {
        name = fileName;
    } else {
        enabled = false;
        name.clear();
    }
    // A network lost from a port in use leaves the points as switching it
    // off does.
    RaiseFixtureChange(simulated);
}

std::vector<std::string> TRange::UnreadNetworkFiles() const
{
    std::vector<std::string> unread;
    auto add = [&unread](const auto& names, const auto& networks) {
        for (size_t port = 0; port < 2; ++port)
            if (!names[port].empty() && !IsUsableNetwork(networks[port].get()))
                unread.push_back(names[port]);
    };
    add(params_.DeembFile, deembNetwork_);
    add(params_.EmbFile, embNetwork_);
    return unread;
}

std::string TRange::DeembeddingFileName(int port) const
{
    return IsPort(port) && IsUsableNetwork(deembNetwork_[Slot(port)].get()) ? params_.DeembFile[Slot(port)] : "";
}

std::string TRange::EmbeddingFileName(int port) const
{
    return IsPort(port) && IsUsableNetwork(embNetwork_[Slot(port)].get()) ? params_.EmbFile[Slot(port)] : "";
}

const TFixtParam* TRange::DeembeddingNetwork(int port) const
{
    return IsPort(port) ? deembNetwork_[Slot(port)].get() : nullptr;
}

const TFixtParam* TRange::EmbeddingNetwork(int port) const
{
    return IsPort(port) ? embNetwork_[Slot(port)].get() : nullptr;
}

const TFixtRange* TRange::DeembeddingRange(int port)
{
    if (!IsPort(port))
        return nullptr;
    auto& fixture = deembRange_[Slot(port)];
    if (!fixture && IsUsableNetwork(deembNetwork_[Slot(port)].get())) {
        fixture = LoadFixtureRange(*this, *deembNetwork_[Slot(port)]);
        PrepareDeembedding(*fixture);
    }
    return fixture.get();
}

const TFixtRange* TRange::EmbeddingRange(int port)
{
    if (!IsPort(port))
        return nullptr;
    auto& fixture = embRange_[Slot(port)];
    if (!fixture && IsUsableNetwork(embNetwork_[Slot(port)].get()))
        fixture = LoadFixtureRange(*this, *embNetwork_[Slot(port)]);
    return fixture.get();
}

void TRange::FreeDeembeddingRange(int port)
{
    if (IsPort(port))
        deembRange_[Slot(port)].reset();
}

void TRange::FreeEmbeddingRange(int port)
{
    if (IsPort(port))
        embRange_[Slot(port)].reset();
}

} // namespace zl
