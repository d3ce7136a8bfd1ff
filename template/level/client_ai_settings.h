#pragma once
// ClientAiSettings: a settings asset type without fields of its own yet.

class ClientAiSettings {};
