-- Ship upgrade 2 from the ship yard: bought, it charges its price and makes the ship faster.

local PRICE = 200

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipSpeed(0.1)
  return 1
end
