#pragma once
// Registers the user-interface components with the engine, so that scenes and
// prefabs can create them by name (their full dotted type names):
//   Engine.Canvas {size: [w, h], scaleFactor, sortingLayer, sortingLayerName, sortingOrder}
//   Engine.RectTransform {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta: [x, y]}
//   Engine.Image {color: [r, g, b, a], raycastTarget, sprite}
//   Engine.Text {color, raycastTarget, text, fontSize}
//   Engine.Button {interactable}
//   Engine.CanvasScaler {scaleMode: "ConstantPixelSize" | "ScaleWithScreenSize",
//                        referenceResolution, matchWidthOrHeight, scaleFactor}
//   Engine.EventSystem {}
// Safe to call more than once.

namespace Engine {

void RegisterUiComponentTypes();

}  // namespace Engine
