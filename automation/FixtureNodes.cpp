#include "automation/AutoCall.h"
#include "automation/AutomationTable.h"
#include "automation/BusFileName.h"
#include "model/Range.h"

namespace zl {

namespace {

// The port is the node's item index (the PORT suffix minus one, checked by
// the server). Network files are named as every file on the bus is: a bare
// name in "FixtureSim", other names in the data folder. The empty name, which
// FILename reads for a port without a network, loads none: it clears the port.
std::string NetworkFile(TCall& c)
{
    const std::string name = ReadText(c.Value());
    return name.empty() ? name : BusFileToRead(name, "FixtureSim", ".s2p");
}

TAutoValue GetDeembState(TCall& c) { return c.Range().GetDeembedding(c.ItemIndex()); }
TAutoValue PutDeembState(TCall& c)
{
    c.Range().SetDeembedding(c.ItemIndex(), ReadBool(c.Value()));
    return {};
}
TAutoValue GetDeembFile(TCall& c) { return c.Range().DeembeddingFileName(c.ItemIndex()); }
TAutoValue PutDeembFile(TCall& c)
{
    c.Range().LoadDeembeddingFile(c.ItemIndex(), NetworkFile(c));
    return {};
}

TAutoValue GetEmbState(TCall& c) { return c.Range().GetEmbedding(c.ItemIndex()); }
TAutoValue PutEmbState(TCall& c)
{
    c.Range().SetEmbedding(c.ItemIndex(), ReadBool(c.Value()));
    return {};
}
TAutoValue GetEmbFile(TCall& c) { return c.Range().EmbeddingFileName(c.ItemIndex()); }
TAutoValue PutEmbFile(TCall& c)
{
    c.Range().LoadEmbeddingFile(c.ItemIndex(), NetworkFile(c));
    return {};
}

TAutoValue GetZConvState(TCall& c) { return c.Range().Params().ZConvEnabled; }
TAutoValue PutZConvState(TCall& c)
{
    c.Range().SetZConversion(ReadBool(c.Value()));
    return {};
}
TAutoValue GetZ0(TCall& c) { return c.Range().GetZConvValue(c.ItemIndex()); }
TAutoValue PutZ0(TCall& c)
{
    c.Range().SetZConvValue(c.ItemIndex(), ReadDouble(c.Value()));
    return {};
}

} // namespace

void AddFixtureSimulatorNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("CALCulate:FSIMulator").Child("SENDed");
    t.Node("CALCulate:FSIMulator:SENDed").Child("DEEMbed").Child("PMCircuit").Child("ZCONversion");
    // Each setter changes a channel's sweep settings, which a standard's
    // measurement copies, and rebuilds its points: refused while a procedure
    // holds the sweep.
    t.Node("CALCulate:FSIMulator:SENDed:DEEMbed").Child("PORT", Port);
    t.Node("CALCulate:FSIMulator:SENDed:DEEMbed:PORT")
        .Child("USER")
        .Property("STATe", Bool, GetDeembState, PutDeembState)
        .RefusedWhileHeld();
    t.Node("CALCulate:FSIMulator:SENDed:DEEMbed:PORT:USER")
        .Property("FILename", Text, GetDeembFile, PutDeembFile)
        .RefusedWhileHeld();
    t.Node("CALCulate:FSIMulator:SENDed:PMCircuit").Child("PORT", Port);
    t.Node("CALCulate:FSIMulator:SENDed:PMCircuit:PORT")
        .Child("USER")
        .Property("STATe", Bool, GetEmbState, PutEmbState)
        .RefusedWhileHeld();
    t.Node("CALCulate:FSIMulator:SENDed:PMCircuit:PORT:USER")
        .Property("FILename", Text, GetEmbFile, PutEmbFile)
        .RefusedWhileHeld();
    t.Node("CALCulate:FSIMulator:SENDed:ZCONversion")
        .Property("STATe", Bool, GetZConvState, PutZConvState)
        .RefusedWhileHeld()
        .Child("PORT", Port);
    t.Node("CALCulate:FSIMulator:SENDed:ZCONversion:PORT").Child("Z0");
    t.Node("CALCulate:FSIMulator:SENDed:ZCONversion:PORT:Z0")
        .Property("R", Double, GetZ0, PutZ0)
        .RefusedWhileHeld();
}

} // namespace zl
