// The page's scenarios (engine_scenarios.mjs) in firefox.
import { describeEngine } from './engine_scenarios.mjs';

describeEngine('firefox');
