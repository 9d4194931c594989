// The page's scenarios (engine_scenarios.mjs) in chromium.
import { describeEngine } from './engine_scenarios.mjs';

describeEngine('chromium');
