#include "ui/editor/AdsrVisualizer.h"

AdsrVisualizer::AdsrVisualizer (juce::AudioProcessorValueTreeState& s) : state (s) {}

AdsrVisualizer::~AdsrVisualizer() = default;

void AdsrVisualizer::setOperator (int n)
{
    operatorNumber = n;
}

void AdsrVisualizer::mouseDown (const juce::MouseEvent&) {}
void AdsrVisualizer::mouseDrag (const juce::MouseEvent&) {}
void AdsrVisualizer::mouseUp (const juce::MouseEvent&) {}
void AdsrVisualizer::paint (juce::Graphics&) {}
void AdsrVisualizer::parameterChanged (const juce::String&, float) { triggerAsyncUpdate(); }
void AdsrVisualizer::handleAsyncUpdate() { repaint(); }
