/*
 * Creates the one scanner on demand and publishes it through two global control pointers, then
 * takes it down in order: link closed, pointers cleared, object destroyed. Both calls can be
 * repeated, since each checks Scanner first.
 */
#include "acquisition/ScannerModule.h"

namespace zl {

TScannerModule* ScannerModule = nullptr;

TScannerModule::TScannerModule(MainLoop& loop, ISleeper& sleeper, TScannerLinkFactory link)
    : TFObject(nullptr), loop_(loop), sleeper_(sleeper), link_(std::move(link))
{
    if (!link_)
        link_ = [&loop, &sleeper] { return CreateThreadsLink(loop, sleeper); };
}

TScannerModule::~TScannerModule()
{
    DataModuleDestroy();
}

void TScannerModule::DataModuleCreate()
{
    if (Scanner)
        return;
    // The module is no container: the scanner is owned here, not listed.
    Scanner = TFObject::Create<TScanner>(this, loop_, sleeper_, link_);
    SweepControl = Scanner;
    RangeSweepControl = Scanner;
}

void TScannerModule::DataModuleDestroy()
{
    if (!Scanner)
        return;
    if (Scanner->Connected())
        Scanner->Disconnect();
    // A control pointer that was meanwhile set to something else is left alone.
    if (SweepControl == Scanner)
        SweepControl = nullptr;
    if (RangeSweepControl == Scanner)
        RangeSweepControl = nullptr;
    TScanner* scanner = Scanner;
    Scanner = nullptr;
    TFObject::Destroy(scanner);
}

} // namespace zl
