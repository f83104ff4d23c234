#pragma once
// Math types of the layer: see the headers included here.
