-- Ship upgrade 3 from the ship yard: bought, it charges its price and makes the ship turn faster.

local PRICE = 250

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipManeuverability(0.1)
  return 1
end
